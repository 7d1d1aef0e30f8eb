// The environment configuration that the native side sets as `window.config` when the page asks
// for it with `load_env_config`. The page reads it only after that answer and never writes it.

export interface EnvConfig {
  APP_SOCKET_URL: string;
  APP_SOCKET_USERNAME: string;
  APP_SOCKET_PASSWORD: string;
  ACCOUNT_SERVICE_NAME: string;
  KELU_AI_API_KEY: string;
  ENV: string;
  JOB_LOG_SOCKET_URL: string;
  JOB_LOG_SOCKET_USERNAME: string;
  JOB_LOG_SOCKET_PASSWORD: string;
  KELU_AI_BASE_URL: string;
  ACCOUNT_BASE_URL: string;
  WEBSITE_BUY_NODE_URL: string;
  ACCOUNT_LOGIN_BASE_URL: string;
}

declare global {
  interface Window {
    config: EnvConfig;
  }
}

/** The configuration the native side handed over. */
export function envConfig(): EnvConfig {
  return window.config;
}
