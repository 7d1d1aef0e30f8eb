// The reward history as the backend groups it: one row per completed job, one chart bar per day.
import type { NetworkState } from "../state/network.ts";

const SERIES_COLOURS = ["#14C780", "#009874", "#F5A524", "#7E57C2", "#29B6F6"];
const OTHER_TYPE = "OTHER";

export function trainingHistory(state: NetworkState) {
  const jobs = state.member.completedJobs.map((job) => {
    const model = state.catalogue.modelOfImage(job.image) ?? { type: OTHER_TYPE, name: "Other" };
    const issuedAt = state.orders.byId(job.id)?.issuedAt.getTime() ?? Date.parse(job.completedAt);
    return {
      id: job.id,
      createdAt: job.completedAt,
      modelType: model.name,
      type: model.type,
      trainTime: Math.round((Date.parse(job.completedAt) - issuedAt) / 1000),
      amount: job.reward,
    };
  });
  const labels = new Map(jobs.map((job) => [job.type, job.modelType]));
  const chart = new Map<string, Record<string, number | string>>();
  for (const job of jobs) {
    const day = new Date(job.createdAt);
    const date = `${String(day.getDate()).padStart(2, "0")}/${String(day.getMonth() + 1).padStart(2, "0")}`;
    const row = chart.get(date) ?? { date };
    row[job.type] = ((row[job.type] as number | undefined) ?? 0) + job.amount;
    chart.set(date, row);
  }
  return {
    totalAmount: jobs.reduce((sum, job) => sum + job.amount, 0),
    types: [...labels].map(([key, label], index) => ({
      key,
      label,
      color: SERIES_COLOURS[index % SERIES_COLOURS.length]!,
      type: key,
    })),
    histories: jobs.reverse(),
    chart: [...chart.values()],
  };
}
