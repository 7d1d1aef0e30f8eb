// The one request client of the AI backend. Its request step adds the signed fields, the
// signature and the fixed headers; its answer step logs failures by their text and ends the
// session on HTTP 401.
import axios, { isAxiosError, type AxiosError, type InternalAxiosRequestConfig } from "axios";
import { CLIENT_IDENTIFIER } from "../build-settings.ts";
import { nativeCommands } from "../bridge/native-commands.ts";
import { envConfig } from "../env-config.ts";
import { currentLanguage } from "../i18n/i18n.ts";
import { useAppStore } from "../store/app-store.ts";
import { secureStore } from "../store/secure-store.ts";
import { getErrorMessage } from "./error-message.ts";
import { appendSignedFields, signedRequestFields, withSignedFields } from "./signed-fields.ts";
import { timeZoneName } from "./timezone.ts";

/** A request that gets no answer in this time fails as one that got no answer at all. */
export const REQUEST_TIME_LIMIT_MS = 120_000;

/** The signed text of every multipart request. */
const MULTIPART_SIGNED_TEXT = "{}";

export const requestClient = axios.create({
  timeout: REQUEST_TIME_LIMIT_MS,
  timeoutErrorMessage: `Network Error: no answer within ${REQUEST_TIME_LIMIT_MS / 1000} s`,
  // The request step hands over the exact text that was signed; nothing may change it.
  transformRequest: [(data: unknown) => data],
});

requestClient.interceptors.request.use(decorateRequest);
requestClient.interceptors.response.use(undefined, answerFailure);

async function decorateRequest(config: InternalAxiosRequestConfig): Promise<InternalAxiosRequestConfig> {
  const { accessToken, device, deviceInfo, appVersion } = useAppStore.getState();
  const env = envConfig();
  if (accessToken) config.headers.set("Authorization", `Bearer ${accessToken}`);
  if (config.data === undefined && config.method?.toLowerCase() === "post") config.data = {};
  config.baseURL = env.KELU_AI_BASE_URL;

  const fields = () =>
    signedRequestFields({
      requestId: crypto.randomUUID(),
      now: new Date(),
      lang: currentLanguage(),
      deviceInfo,
      timeZone: timeZoneName(),
      device,
    });
  if (config.data instanceof FormData) {
    appendSignedFields(config.data, fields());
    config.headers.set("Signal", await nativeCommands.generateSignature("KELU_AI", MULTIPART_SIGNED_TEXT));
  } else if (isPlainRecord(config.data)) {
    const text = JSON.stringify(withSignedFields(config.data, fields()));
    config.data = text;
    config.headers.setContentType("application/json");
    config.headers.set("Signal", await nativeCommands.generateSignature("KELU_AI", text));
  }

  config.headers.set("Apikey", env.KELU_AI_API_KEY);
  config.headers.set("Account-Service-Name", env.ACCOUNT_SERVICE_NAME);
  config.headers.set("appPlatform", "windows");
  config.headers.set("appVersionNumber", "1");
  config.headers.set("kelu-ai-network", CLIENT_IDENTIFIER);
  config.headers.set("appVersion", appVersion ?? "0.0.0");
  return config;
}

async function answerFailure(error: unknown): Promise<never> {
  console.error("Error", getErrorMessage(error));
  if (isAxiosError(error) && error.response?.status === 401 && carriesCurrentToken(error)) await endSession();
  throw error;
}

/** Whether the failed request was sent with the session token the store holds now. */
function carriesCurrentToken(error: AxiosError): boolean {
  const { accessToken } = useAppStore.getState();
  return accessToken !== null && error.config?.headers.get("Authorization") === `Bearer ${accessToken}`;
}

async function endSession(): Promise<void> {
  try {
    await secureStore.deleteRecord("accessToken");
  } catch (error) {
    console.error("Error", getErrorMessage(error));
  }
  useAppStore.getState().clearStore();
}

function isPlainRecord(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}
