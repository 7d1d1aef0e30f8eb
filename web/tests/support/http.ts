// Failures of the request client as its answer step sees them.
import { AxiosError, AxiosHeaders, type AxiosResponse } from "axios";

/** A request-client failure with an answer of `status` and `body`. */
export function answered(status: number, body: unknown): AxiosError {
  const config = { headers: new AxiosHeaders() };
  const response: AxiosResponse = { status, statusText: "", headers: {}, config, data: body };
  return new AxiosError(`Request failed with status code ${status}`, "ERR_BAD_REQUEST", config, {}, response);
}
