// Job orders for tests.
import type { JobOrder } from "../../work/jobs/job-order.ts";

/** A valid order; `fields` replace the defaults, `dockerConfig` one level deep. */
export function jobOrder(
  id: string,
  fields: Partial<Omit<JobOrder, "dockerConfig">> & { image?: string; env?: string[] } = {},
): JobOrder {
  const { image = "127.0.0.1:5000/kelu-test/object-detection:v1", env, ...rest } = fields;
  return {
    id,
    orderId: "0123456789abcdef01234567",
    reward: 1.5,
    dockerConfig: env === undefined ? { image } : { image, env },
    payload: `payload-${id}`,
    title: `Job ${id}`,
    icon: "",
    estimateTime: { from: 5, to: 30 },
    specs: { wifi: true, cpu: 1, gpu: 0, memory: 512, downloadSize: 10, chipManufacturer: "any" },
    ...rest,
  };
}
