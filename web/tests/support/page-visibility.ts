/** Makes the page visible or hidden, as the window showing or hiding it does. */
export function setPageVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
}
