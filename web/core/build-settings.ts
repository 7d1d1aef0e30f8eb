// Values fixed when the page is built (see build-settings.ts at the package root).

declare const __KELU_CLIENT_IDENTIFIER__: string;
declare const __KELU_CRASH_REPORT_DSN__: string;

/** The application's client identifier, sent as "kelu-ai-network". */
export const CLIENT_IDENTIFIER: string = __KELU_CLIENT_IDENTIFIER__;

/** The page's crash-report DSN; empty when crash reports are off. */
export const CRASH_REPORT_DSN: string = __KELU_CRASH_REPORT_DSN__;
