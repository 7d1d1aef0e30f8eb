// The services of the model steps as the page provides them; the views add the toasts, the ask
// popup and the analytics sender.
import { nativeCommands } from "../../core/bridge/native-commands.ts";
import { i18n } from "../../core/i18n/i18n.ts";
import { useJobStore } from "../jobs/job-store.ts";
import { waitUntilImagesIdle } from "../jobs/running-image.ts";
import { sendDownloadFeedback } from "./download-feedback.ts";
import { openInstallReport } from "./install-report.ts";
import type { ModelStepServices } from "./model-steps.ts";
import { useModelStore } from "./model-store.ts";
import { startModelListRefresh } from "./useListModel.ts";

export function pageModelStepServices(
  views: Pick<ModelStepServices, "notify" | "ask" | "sendEvent">,
): ModelStepServices {
  return {
    models: useModelStore,
    docker: nativeCommands.docker,
    waitUntilImagesIdle: (references) => waitUntilImagesIdle(useJobStore, references),
    sendDownloadFeedback,
    refreshModelList: () => startModelListRefresh(),
    openInstallReport,
    translate: (key, values) => i18n.t(key, values ?? {}),
    ...views,
  };
}
