// A page whose bridge shim belongs to a running stand-in network.
import type { Localnet } from "./localnet.ts";
import { preparePage } from "./page-fixture.ts";
import type { BridgeShim } from "./bridge-shim.ts";

export function prepareNetworkPage(net: Localnet, secureRecords: Record<string, string> = {}): Promise<BridgeShim> {
  return preparePage({ config: net.envConfig, signingKey: net.signingKey, secureRecords });
}
