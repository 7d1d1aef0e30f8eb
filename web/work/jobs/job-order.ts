// The job order: the network's instruction to run one AI job on this node. Every field is
// required except `dockerConfig.env`; nothing is converted, so a number sent as text, a missing
// field or a null fails. The id becomes part of the container name "zorvane-<id>", so it is held
// to the characters a container name may carry.
import { z } from "zod";

const CONTAINER_NAME_CHARACTERS = /^[A-Za-z0-9_.-]+$/;

export const jobOrderSchema = z.object({
  id: z.string().regex(CONTAINER_NAME_CHARACTERS, "Job id may hold only letters, digits, '_', '.' and '-'"),
  orderId: z.string(),
  reward: z.number(),
  dockerConfig: z.object({
    image: z.string(),
    /** Entries "NAME=value", handed to the engine as the container's environment. */
    env: z.array(z.string()).optional(),
  }),
  /** Opaque; returned unchanged with a result file at completion. */
  payload: z.string(),
  title: z.string(),
  icon: z.string(),
  /** Seconds. */
  estimateTime: z.object({ from: z.number(), to: z.number() }),
  specs: z.object({
    wifi: z.boolean(),
    cpu: z.number(),
    gpu: z.number(),
    memory: z.number(),
    downloadSize: z.number(),
    chipManufacturer: z.string(),
  }),
});

export type JobOrder = z.infer<typeof jobOrderSchema>;

const HEX_DIGITS = "0123456789abcdef";

/** 24 random lower-case hex digits: the `orderId` of every polled order. */
export function fakeMongoObjectId(random: () => number = Math.random): string {
  let id = "";
  for (let n = 0; n < 24; n++) id += HEX_DIGITS[Math.floor(random() * HEX_DIGITS.length)];
  return id;
}
