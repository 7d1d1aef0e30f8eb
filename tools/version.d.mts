// The types of version.mjs, for the stand-in's TypeScript.
export function projectVersion(text: string, where: string): string;
export const appVersion: string;
