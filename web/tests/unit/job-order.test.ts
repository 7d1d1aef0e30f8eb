import { describe, expect, it } from "vitest";
import { getErrorMessage } from "../../core/http/error-message.ts";
import { fakeMongoObjectId, jobOrderSchema } from "../../work/jobs/job-order.ts";
import { jobOrder } from "../support/jobs.ts";

const valid = jobOrder("job-1", { env: ["MODE=fast"] });

/** The order with one field replaced (or removed when `value` is undefined), at a dotted path. */
function withField(path: string, value: unknown): unknown {
  const order = structuredClone(valid) as unknown as Record<string, unknown>;
  const names = path.split(".");
  const last = names.pop()!;
  const parent = names.reduce((record, name) => record[name] as Record<string, unknown>, order);
  if (value === undefined) delete parent[last];
  else parent[last] = value;
  return order;
}

describe("jobOrderSchema", () => {
  it("takes a valid order unchanged, with or without env, empty texts included", async () => {
    expect(await jobOrderSchema.parseAsync(valid)).toEqual(valid);
    const { env: _env, ...dockerConfig } = valid.dockerConfig;
    expect(await jobOrderSchema.parseAsync({ ...valid, dockerConfig })).toEqual({ ...valid, dockerConfig });
    const empty = { ...valid, payload: "", title: "", icon: "", orderId: "" };
    expect(await jobOrderSchema.parseAsync(empty)).toEqual(empty);
  });

  it.each<[string, string, unknown]>([
    ["a reward sent as text", "reward", "1.5"],
    ["a null env", "dockerConfig.env", null],
    ["an env entry that is not text", "dockerConfig.env", ["A=1", 2]],
    ["missing specs", "specs", undefined],
    ["a missing spec figure", "specs.chipManufacturer", undefined],
    ["a wifi flag sent as text", "specs.wifi", "true"],
    ["a null payload", "payload", null],
    ["a missing image", "dockerConfig.image", undefined],
    ["an estimate sent as text", "estimateTime.to", "30"],
    ["a numeric id", "id", 17],
    ["an id with a slash", "id", "../etc"],
    ["an id with a space", "id", "job 1"],
    ["an empty id", "id", ""],
  ])("refuses %s, naming the field", async (_name, path, value) => {
    const failure = await jobOrderSchema.parseAsync(withField(path, value)).catch((error: unknown) => error);
    expect(getErrorMessage(failure)).toMatch(new RegExp(`^\\n.+ ${path.replace(/\./g, "\\.")}(\\.\\d+)?$`));
  });

  it.each(["a", "job_1.part-2", "0123456789abcdef01234567"])("takes the id %s", async (id) => {
    expect((await jobOrderSchema.parseAsync({ ...valid, id })).id).toBe(id);
  });
});

describe("fakeMongoObjectId", () => {
  it("is 24 lower-case hex digits spread over the whole range", () => {
    const ids = Array.from({ length: 50 }, () => fakeMongoObjectId());
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(new Set(ids).size).toBe(50);
    expect(fakeMongoObjectId(() => 0)).toBe("0".repeat(24));
    expect(fakeMongoObjectId(() => 0.9999)).toBe("f".repeat(24));
  });
});
