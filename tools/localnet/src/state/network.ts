// Everything the stand-in's services share.
import { Catalogue, DEFAULT_MODEL_ID, defaultCatalogue, defaultModelImage } from "./catalogue.ts";
import { Devices } from "./devices.ts";
import { Member } from "./member.ts";
import { Orders } from "./orders.ts";
import { Release } from "./release.ts";
import { Uploads } from "./uploads.ts";
import { isRecord } from "../shape.ts";

export class NetworkState {
  readonly member = new Member();
  readonly devices = new Devices();
  readonly catalogue: Catalogue;
  readonly orders: Orders;
  readonly uploads = new Uploads();
  readonly release = new Release();

  constructor(registry: string) {
    const fallbackImage = defaultModelImage(registry);
    this.catalogue = new Catalogue(defaultCatalogue(registry));
    this.orders = new Orders(() => {
      const model = this.catalogue.list().find((item) => isRecord(item) && item.id === DEFAULT_MODEL_ID);
      return isRecord(model) && typeof model.dockerName === "string" ? model.dockerName : fallbackImage;
    });
  }
}
