// Device registration, application configuration, QR code, member information and balance.
import { isText } from "../shape.ts";
import { DEMO_MEMBER } from "../state/member.ts";
import type { NetworkState } from "../state/network.ts";
import type { Endpoint } from "./call.ts";

export function sessionEndpoints(state: NetworkState): Endpoint[] {
  return [
    {
      path: "/v2/api/init/register-device",
      form: "json",
      member: false,
      answer: () => ({ device: state.devices.register() }),
    },
    {
      path: "/v2/api/init/app-config",
      form: "json",
      member: false,
      answer: () => ({
        information: { facebook: "", x: "", youtube: "", telegramGlobalChannel: "" },
        aboutUsWebviewUrl: { tabAboutUs: "" },
      }),
    },
    {
      path: "/v2/api/init/get-qr",
      form: "json",
      member: false,
      answer: ({ body }) => ({
        data: { deviceQRCode: state.devices.issueQrCode(isText(body.device) ? body.device : undefined) },
      }),
    },
    {
      path: "/v2/api/member/info",
      form: "json",
      member: true,
      answer: () => ({
        accountId: DEMO_MEMBER.accountId,
        memberInfo: {
          fullName: DEMO_MEMBER.fullName,
          email: DEMO_MEMBER.email,
          phone: DEMO_MEMBER.phone,
          avatar: DEMO_MEMBER.avatar,
        },
      }),
    },
    {
      path: "/v2/api/member/balance",
      form: "json",
      member: true,
      answer: () => ({ profileView: { allKelu: state.member.balance } }),
    },
  ];
}
