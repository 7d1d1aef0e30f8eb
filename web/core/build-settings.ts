// Values fixed when the page is built (see build-settings.ts at the package root).

declare const __KELU_CLIENT_IDENTIFIER__: string;
declare const __KELU_CRASH_REPORT_DSN__: string;
declare const __KELU_ANALYTICS_MEASUREMENT_ID__: string;

/** The application's client identifier, sent as "kelu-ai-network". */
export const CLIENT_IDENTIFIER: string = __KELU_CLIENT_IDENTIFIER__;

/** The page's crash-report DSN; empty when crash reports are off. */
export const CRASH_REPORT_DSN: string = __KELU_CRASH_REPORT_DSN__;

/** The analytics measurement id; empty when analytics is off. */
export const ANALYTICS_MEASUREMENT_ID: string = __KELU_ANALYTICS_MEASUREMENT_ID__;
