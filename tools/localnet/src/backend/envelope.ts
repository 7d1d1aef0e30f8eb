// The backend's answer envelope: the payload under `data`; failures carry `detail` or `message`.
import { Refusal } from "../http/pipeline.ts";

export function success(data: unknown): { status: number; message: string; data: unknown } {
  return { status: 200, message: "Success", data };
}

export function failureBody(status: number, text: { detail?: string; message?: string }): unknown {
  return { status, ...text };
}

/** A refusal whose answer carries `message`. */
export function refuse(status: number, message: string): Refusal {
  return new Refusal(status, message, failureBody(status, { message }));
}
