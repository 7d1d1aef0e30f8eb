// `login_with_account` and `logout_account` for the bridge shim: the account requests the native
// side sends (headers in order, the login signed as base64 HMAC-SHA256 under the ACCOUNT key),
// answered with the native side's texts.
import { createHmac } from "node:crypto";
import { request } from "node:http";
import type { CommandHandler } from "./bridge-shim.ts";

export interface AccountService {
  /** `ACCOUNT_BASE_URL` of the network. */
  baseUrl: string;
  serviceName: string;
  signingKey: string;
  clientIdentifier: string;
}

interface Answer {
  status: number;
  body: string;
}

function send(url: string, method: "GET" | "POST", headers: Record<string, string>, body?: string): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = request(url, { method, headers }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (chunk: Buffer) => chunks.push(chunk));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks).toString("utf8") }));
      res.on("error", reject);
    });
    req.on("error", reject);
    req.end(body);
  });
}

export function accountCommands(service: AccountService): Record<string, CommandHandler> {
  const common = {
    servicename: `Service ${service.serviceName}`,
    appPlatform: "windows",
    appVersion: "1.0.0",
    appBuildNumber: "1",
  };
  return {
    login_with_account: async (args) => {
      const jsonData = args.jsonData;
      if (typeof jsonData !== "string") throw "invalid args `jsonData` for command: expected a string";
      const signal = createHmac("sha256", service.signingKey).update(jsonData, "utf8").digest("base64");
      let answer: Answer;
      try {
        answer = await send(
          `${service.baseUrl}/v2/api/account/login`,
          "POST",
          {
            Signal: signal,
            ...common,
            "Content-Type": "application/json",
            appVersionNumber: "1.0.0",
            "kelu-ai-network": service.clientIdentifier,
          },
          jsonData,
        );
      } catch (error) {
        throw `Failed to send request: ${(error as Error).message}`;
      }
      let parsed: { status?: unknown; message?: unknown; data?: unknown };
      try {
        parsed = JSON.parse(answer.body);
      } catch (error) {
        throw `Failed to parse response JSON: ${(error as Error).message}`;
      }
      if (answer.status >= 200 && answer.status <= 299 && parsed.status === 200) {
        if (parsed.data === undefined || parsed.data === null) throw "Response is missing data field";
        return parsed.data;
      }
      throw typeof parsed.message === "string" ? parsed.message : "Unknown error";
    },
    logout_account: async () => {
      try {
        await send(`${service.baseUrl}/v2/api/account/logout`, "GET", common);
      } catch (error) {
        throw `Failed to send request: ${(error as Error).message}`;
      }
      return null;
    },
  };
}
