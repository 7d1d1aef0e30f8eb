// The steps that change what is installed: install or update a model (pull its image with live
// progress), remove it, and switch it on or off for jobs. A pull or removal that would take the
// image from under the job running now waits until that job has ended.
import type { nativeCommands } from "../../core/bridge/native-commands.ts";
import type { InstallReport } from "./install-report.ts";
import type { ModelRecord } from "./model-record.ts";
import type { ModelStore } from "./model-store.ts";
import type { RequirementCheck } from "./requirement-check.ts";

/** A question asked with the warning picture and no title; answers the pressed button's id. */
export interface ModelQuestion {
  message: string;
  buttons: { id: string; label: string }[];
}

export interface ModelEvent {
  action: "Install Model" | "Uninstall Model";
  category: "Model Manager";
  label: string;
  nonInteraction: true;
  transport: "xhr";
}

export interface ModelStepServices {
  models: { getState(): ModelStore };
  docker: Pick<typeof nativeCommands.docker, "isInstalled" | "pullImage" | "removeImage">;
  /** Resolves once the running job uses no image of these references' repositories. */
  waitUntilImagesIdle(references: string[]): Promise<void>;
  sendDownloadFeedback(modelId: string): Promise<unknown>;
  /** Starts a refresh of the model list without waiting for it. */
  refreshModelList(): void;
  openInstallReport(model: ModelRecord, check: RequirementCheck): InstallReport;
  translate(key: string, values?: Record<string, string>): string;
  notify: { success(text: string): void; error(text: string): void };
  /** Undefined when the question was dismissed or dropped. */
  ask(question: ModelQuestion): Promise<string | undefined>;
  sendEvent(event: ModelEvent): void;
}

export interface RemovalCallbacks {
  /** The removal runs (true) or has ended (false). */
  onRemovingChange(removing: boolean): void;
  /** After a successful removal. */
  onRemoved(): void;
}

function findModel(services: ModelStepServices, modelId: string): ModelRecord | undefined {
  return services.models.getState().allModels.find((model) => model.id === modelId);
}

function modelEvent(action: ModelEvent["action"], model: ModelRecord): ModelEvent {
  return { action, category: "Model Manager", label: model.name, nonInteraction: true, transport: "xhr" };
}

function confirmQuestion(services: ModelStepServices, message: string): ModelQuestion {
  return {
    message,
    buttons: [
      { id: "cancel", label: services.translate("model.label.cancel") },
      { id: "confirm", label: services.translate("model.label.confirm") },
    ],
  };
}

/** Installs the model, or updates it when it is out of date. */
export async function installModel(
  services: ModelStepServices,
  modelId: string,
  check: RequirementCheck,
): Promise<void> {
  const model = findModel(services, modelId);
  if (model === undefined) return;
  const { docker, translate, notify } = services;
  let dockerInstalled = true;
  try {
    dockerInstalled = await docker.isInstalled();
  } catch (error) {
    console.error("Error checking docker installation", error);
  }
  if (!dockerInstalled) {
    notify.error(translate("diagnosis.label.docker_not_installed"));
    return;
  }

  const report = services.openInstallReport(model, check);
  services.sendEvent(modelEvent("Install Model", model));
  const { dockerName, prevDockerName } = model;
  const models = services.models.getState();
  models.setIsDownloading(dockerName, true);
  await services.waitUntilImagesIdle(prevDockerName ? [dockerName, prevDockerName] : [dockerName]);
  try {
    await docker.pullImage(dockerName, prevDockerName);
  } catch (error) {
    console.error("Error installing model", error);
    notify.error(translate("model.label.model_name_installation_failed", { model_name: model.name }));
    models.setIsDownloading(dockerName, false);
    models.clearDownloadInfo(dockerName);
    report.failed(error);
    return;
  }
  services.sendDownloadFeedback(model.id).catch(() => {});
  models.setIsDownloading(dockerName, false);
  services.refreshModelList();
  notify.success(translate("model.label.model_name_installed_successfully", { model_name: model.name }));
  report.succeeded();
}

/** Asks, then removes the model's image. The store itself is changed only by the list refresh. */
export async function uninstallModel(
  services: ModelStepServices,
  modelId: string,
  callbacks: RemovalCallbacks,
): Promise<void> {
  const model = findModel(services, modelId);
  if (model === undefined) return;
  const { translate } = services;
  const modelName = model.name ?? "";
  services.sendEvent(modelEvent("Uninstall Model", model));
  const answer = await services.ask(
    confirmQuestion(services, translate("model.label.uninstall_model_name_description", { model_name: modelName })),
  );
  if (answer !== "confirm") return;

  const image = model.dockerName ?? "";
  callbacks.onRemovingChange(true);
  try {
    await services.waitUntilImagesIdle([image]);
    await services.docker.removeImage(image);
    services.notify.success(translate("model.label.model_name_uninstalled_successfully", { model_name: modelName }));
    callbacks.onRemoved();
  } catch (error) {
    console.error("Error uninstalling model", error);
  } finally {
    callbacks.onRemovingChange(false);
  }
}

/** The user flipped the model's switch to `enabled`; switching off asks first. */
export async function switchModelEnabled(
  services: ModelStepServices,
  modelId: string,
  enabled: boolean,
): Promise<void> {
  const isEnabled = () => findModel(services, modelId)?.isEnabled ?? false;
  if (enabled === isEnabled()) return;
  if (!enabled) {
    const answer = await services.ask(
      confirmQuestion(services, services.translate("model.label.disable_model_description")),
    );
    if (answer !== "confirm" || !isEnabled()) return;
  }
  services.models.getState().toggleModelEnabled(modelId);
}
