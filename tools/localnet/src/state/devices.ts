// Devices registered with the backend and the QR codes issued to them.
import { randomHex, token } from "../ids.ts";

export class Devices {
  private readonly tokens = new Set<string>();
  /** QR code → the device token of the request that asked for it (empty when none was sent). */
  private readonly qrCodes = new Map<string, string>();

  register(): string {
    const device = token("lnt-dev");
    this.tokens.add(device);
    return device;
  }

  issueQrCode(device: string | undefined): string {
    const code = randomHex(32);
    this.qrCodes.set(code, device ?? "");
    return code;
  }

  /** The device that asked for `code`; undefined for a code never issued. */
  deviceOfQrCode(code: string): string | undefined {
    return this.qrCodes.get(code);
  }

  count(): number {
    return this.tokens.size;
  }
}
