// The model catalogue and the report that a model was downloaded.
import { isNonEmptyText } from "../shape.ts";
import type { NetworkState } from "../state/network.ts";
import type { Endpoint } from "./call.ts";

export function modelEndpoints(state: NetworkState): Endpoint[] {
  return [
    {
      path: "/api/v5/prompt-app/config-models",
      form: "json",
      member: false,
      answer: () => ({ items: state.catalogue.list() }),
    },
    {
      path: "/api/v5/prompt-app/update-download",
      form: "json",
      member: false,
      fields: (body) => (isNonEmptyText(body.modelId) ? undefined : "modelId is missing or malformed"),
      answer: () => ({}),
    },
  ];
}
