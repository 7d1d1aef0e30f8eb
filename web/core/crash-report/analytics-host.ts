// Where analytics events are collected; crash reports leave requests to it out.
export const ANALYTICS_COLLECT_ORIGIN = "https://www.google-analytics.com";
