// Fixed values that the app sends and the network's servers expect.

/** The account service's name for this client, sent with account requests and socket log-ins. */
export const ACCOUNT_SERVICE_NAME = "PLIMSO-FLUTTER-APP-PRO-VDHS";

export const APP_PLATFORM = "windows";

/** The form of the app's version text, such as "0.2.1" ("0.0.0" while the page does not know it). */
export const VERSION_TEXT = /^\d+\.\d+\.\d+$/;
