// The three backend calls of the start-up: device registration, application configuration and
// member information.
import { useMutation } from "@tanstack/react-query";
import type { AppConfig, BackendEnvelope, DeviceRegistration, MemberInfo } from "./backend-records.ts";
import { requestClient } from "./request-client.ts";

/** Posts to the backend and answers the envelope's `data`. */
export async function postForData<T>(path: string, body?: Record<string, unknown> | FormData): Promise<T> {
  const answer = await requestClient.post<BackendEnvelope<T>>(path, body);
  return answer.data.data;
}

export const registerDevice = () => postForData<DeviceRegistration>("/v2/api/init/register-device", {});

export const getAppConfig = () => postForData<AppConfig>("/v2/api/init/app-config", {});

export const getMemberInfo = () => postForData<MemberInfo>("/v2/api/member/info");

export const useRegisterDevice = () => useMutation({ mutationFn: registerDevice });

export const useGetAppConfig = () => useMutation({ mutationFn: getAppConfig });

export const useGetMemberInfo = () => useMutation({ mutationFn: getMemberInfo });
