// The records of the AI backend's start-up endpoints.

/** Every answer body; the caller's payload is `data`. */
export interface BackendEnvelope<T> {
  status?: number;
  message?: string;
  detail?: string;
  data: T;
}

export interface DeviceRegistration {
  /** The device token the page stores and sends from then on. */
  device: string;
}

export interface AppConfig {
  information: {
    facebook: string;
    x: string;
    youtube: string;
    telegramGlobalChannel: string;
  };
  aboutUsWebviewUrl: {
    tabAboutUs: string;
  };
}

export interface MemberInfo {
  accountId: string | number;
  memberInfo: {
    fullName: string;
    email: string;
    phone: string;
    avatar: string;
  };
}
