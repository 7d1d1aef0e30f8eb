// The description of this computer sent with every signed backend request.
import { nativeCommands } from "../bridge/native-commands.ts";
import { lineEndingOf, shellOs } from "../bridge/shell-services.ts";

/** Members in the order of the JSON text that is signed. */
export interface DeviceInfo {
  platform: string;
  arch: string;
  eol: string;
  exeExtension: string;
  family: string;
  hostname: string;
  locale: string | null;
  type: string;
  version: string;
  isPhysicalDevice: false;
  device: null;
  identifierForVendor: string;
}

/** A new description; rejects when the identifier or any fact cannot be read. */
export async function getDeviceInfo(): Promise<DeviceInfo> {
  const identifierForVendor = await nativeCommands.getDeviceIdentifier();
  const family = shellOs.family();
  const [platform, arch, eol, exeExtension, familyText, hostname, locale, type, version] = await Promise.all([
    shellOs.platform(),
    shellOs.arch(),
    family.then(lineEndingOf),
    shellOs.exeExtension(),
    family,
    shellOs.hostname(),
    shellOs.locale(),
    shellOs.type(),
    shellOs.version(),
  ]);
  return {
    platform,
    arch,
    eol,
    exeExtension,
    family: familyText,
    hostname,
    locale: locale ?? null,
    type,
    version,
    isPhysicalDevice: false,
    device: null,
    identifierForVendor,
  };
}
