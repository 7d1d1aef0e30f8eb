// Start of a polled job, result upload and the two forms of job completion.
import { isNonEmptyText, isText } from "../shape.ts";
import type { CompletedJob } from "../state/member.ts";
import type { NetworkState } from "../state/network.ts";
import type { IssuedOrder } from "../state/orders.ts";
import { Uploads } from "../state/uploads.ts";
import type { Endpoint } from "./call.ts";
import { refuse } from "./envelope.ts";

/** `baseUrl` is the backend's own address, under which uploaded files are served. */
export function jobEndpoints(state: NetworkState, baseUrl: () => string): Endpoint[] {
  const complete = (order: IssuedOrder | undefined, result: Pick<CompletedJob, "form" | "resultUrl" | "output">) => {
    if (order === undefined) throw refuse(404, "Job not found");
    if (order.completed) throw refuse(409, "Job already completed");
    order.completed = true;
    const reward = order.reward ?? 0;
    state.member.credit({
      id: order.id,
      image: order.image ?? "",
      reward,
      completedAt: new Date().toISOString(),
      ...result,
    });
    return { reward };
  };
  return [
    {
      path: "/api/v3/ai/start-job",
      form: "json",
      member: true,
      fields: (body) => (body.auto === true ? undefined : "auto must be true"),
      answer: () => state.orders.takePolled() ?? null,
    },
    {
      path: "/api/v5/model/upload",
      form: "multipart",
      member: true,
      answer: async ({ files }) => {
        const file = files.get("file");
        if (file === undefined) throw refuse(400, "file is missing");
        const stored = state.uploads.store(file.name, file.type, Buffer.from(await file.arrayBuffer()));
        return { url: baseUrl() + Uploads.pathOf(stored) };
      },
    },
    {
      path: "/api/v6/prompt-app/complete-job",
      form: "json",
      member: true,
      fields: (body) => {
        if (!isText(body.payload)) return "payload is missing or malformed";
        return isNonEmptyText(body.resultUrl) ? undefined : "resultUrl is missing or malformed";
      },
      answer: ({ body }) => ({
        item: complete(state.orders.byPayload(body.payload as string), {
          form: "result-file",
          resultUrl: body.resultUrl as string,
        }),
      }),
    },
    {
      path: "/api/v3/ai/complete-job",
      form: "json",
      member: true,
      fields: (body) => {
        if (!isNonEmptyText(body.id)) return "id is missing or malformed";
        return body.payload === undefined || body.payload === null ? "payload is missing" : undefined;
      },
      answer: ({ body }) => complete(state.orders.byId(body.id as string), { form: "inline", output: body.payload }),
    },
  ];
}
