// A page whose bridge shim belongs to a running stand-in network, its account commands included.
import { accountCommands } from "./account-commands.ts";
import type { BridgeShim } from "./bridge-shim.ts";
import type { Localnet } from "./localnet.ts";
import { preparePage } from "./page-fixture.ts";

export function prepareNetworkPage(net: Localnet, secureRecords: Record<string, string> = {}): Promise<BridgeShim> {
  return preparePage({
    config: net.envConfig,
    signingKey: net.signingKey,
    secureRecords,
    commands: accountCommands(net.accountService),
  });
}
