// The page's one job consumer, started by every order the job store queues.
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { useAppStore } from "../../core/store/app-store.ts";
import { queryClient } from "../../core/store/query-client.ts";
import { useModelStore } from "../models/model-store.ts";
import { MODEL_LIST_KEY } from "../models/useListModel.ts";
import { JobConsumer, type JobConsumerServices } from "./job-consumer.ts";
import { openJobCrashScope } from "./job-crash-report.ts";
import { completeOrderJob, uploadFileToCdn } from "./job-requests.ts";
import { createJobRunLoop } from "./job-run-loop.ts";
import { bindJobConsumer, useJobStore } from "./job-store.ts";

const pageServices: JobConsumerServices = {
  jobs: useJobStore,
  models: useModelStore,
  increaseMemberBalance: (amount) => useAppStore.getState().increaseMemberBalance(amount),
  docker: nativeCommands.docker,
  uploadFileToCdn,
  completeOrderJob,
  refreshModelList: () => void queryClient.invalidateQueries({ queryKey: MODEL_LIST_KEY }),
  openCrashScope: openJobCrashScope,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  now: () => new Date(),
};

export const pageJobRunLoop = createJobRunLoop(useJobStore, (order) => new JobConsumer(order, pageServices).consume());

bindJobConsumer(() => void pageJobRunLoop.checkAndDoJob());
