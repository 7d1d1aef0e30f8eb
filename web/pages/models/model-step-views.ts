// The model steps as the models page runs them: toasts, the question dialog with the warning
// picture and no title, and the analytics client.
import { toast } from "sonner";
import { analytics } from "../../core/analytics/analytics.ts";
import { ASK_BUTTON_PRIMARY, appPopups } from "../../core/popups/app-popups.ts";
import { pageModelStepServices } from "../../work/models/model-step-services.ts";
import type { ModelQuestion } from "../../work/models/model-steps.ts";
import { warningImage } from "../shared/page-images.ts";

/** The ids of the buttons that go ahead. */
const GOING_AHEAD = new Set(["confirm", "ok"]);

/** Asks with the warning picture and no title; undefined when dismissed or not asked. */
export function askWithWarning(question: ModelQuestion & { buttonsInColumn?: boolean }) {
  const asked = appPopups.openAskPopup({
    title: "",
    message: question.message,
    largeIcon: warningImage,
    buttonsInColumn: question.buttonsInColumn ?? false,
    buttons: question.buttons.map((button) =>
      GOING_AHEAD.has(button.id) ? { ...button, className: ASK_BUTTON_PRIMARY } : button,
    ),
  });
  return asked ?? Promise.resolve(undefined);
}

export const modelStepServices = pageModelStepServices({
  notify: { success: (text) => toast.success(text), error: (text) => toast.error(text) },
  ask: askWithWarning,
  sendEvent: (event) => analytics.sendEvent(event),
});
