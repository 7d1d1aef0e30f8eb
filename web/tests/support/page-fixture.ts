// Puts a page in a known state for one test: a bridge shim, its configuration and a fresh store.
import { BridgeShim, installBridgeShim, type ShimOptions } from "./bridge-shim.ts";
import { useAppStore, initialAppState } from "../../core/store/app-store.ts";
import type { EnvConfig } from "../../core/env-config.ts";

/** A configuration of made-up values for tests that reach no server. */
export const OFFLINE_CONFIG: EnvConfig = {
  APP_SOCKET_URL: "http://127.0.0.1:9/app",
  APP_SOCKET_USERNAME: "app-user",
  APP_SOCKET_PASSWORD: "app-password-00018",
  ACCOUNT_SERVICE_NAME: "TEST-SERVICE-NAME",
  KELU_AI_API_KEY: "test-api-key-000000000000000031",
  ENV: "PRODUCTION",
  JOB_LOG_SOCKET_URL: "http://127.0.0.1:9/job",
  JOB_LOG_SOCKET_USERNAME: "job-user",
  JOB_LOG_SOCKET_PASSWORD: "job-password-0000020",
  KELU_AI_BASE_URL: "http://127.0.0.1:9",
  ACCOUNT_BASE_URL: "http://127.0.0.1:9",
  WEBSITE_BUY_NODE_URL: "http://127.0.0.1:9/shop",
  ACCOUNT_LOGIN_BASE_URL: "http://127.0.0.1:9/login",
};

export const OFFLINE_SIGNING_KEY = "test-signing-key";

/** Installs a shim, sets `window.config` through it and resets the store. */
export async function preparePage(options: Partial<Omit<ShimOptions, "setConfig">> = {}): Promise<BridgeShim> {
  const shim = new BridgeShim({
    config: OFFLINE_CONFIG,
    signingKey: OFFLINE_SIGNING_KEY,
    ...options,
    setConfig: (config) => {
      window.config = config;
    },
  });
  installBridgeShim(shim);
  useAppStore.setState(initialAppState);
  await shim.invoke("load_env_config");
  shim.calls.length = 0;
  return shim;
}
