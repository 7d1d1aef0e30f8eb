// Renders one view of the page in jsdom with the page's translations, a query cache of its own and
// a router at a chosen path. Queries answer from what the test puts into the cache.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { MemoryRouter, useLocation } from "react-router-dom";
import { i18n } from "../../core/i18n/i18n.ts";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface RenderedView {
  container: HTMLElement;
  client: QueryClient;
  /** The router's current path. */
  path(): string;
  text(): string;
  unmount(): void;
}

export interface RenderOptions {
  path?: string;
  /** Cached answers, by query key. */
  answers?: [readonly unknown[], unknown][];
}

const mounted: (() => void)[] = [];

/** Unmounts every view rendered since the last call. */
export function unmountViews(): void {
  for (const unmount of mounted.splice(0)) unmount();
}

export async function renderView(
  view: ReactNode,
  { path = "/", answers = [] }: RenderOptions = {},
): Promise<RenderedView> {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
  for (const [key, answer] of answers) client.setQueryData(key, answer);
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  const location = { path: path };
  function PathProbe() {
    location.path = useLocation().pathname;
    return null;
  }
  await act(async () => {
    root.render(
      <I18nextProvider i18n={i18n}>
        <QueryClientProvider client={client}>
          <MemoryRouter initialEntries={[path]}>
            {view}
            <PathProbe />
          </MemoryRouter>
        </QueryClientProvider>
      </I18nextProvider>,
    );
  });
  let done = false;
  const unmount = () => {
    if (done) return;
    done = true;
    act(() => root.unmount());
    container.remove();
    client.clear();
  };
  mounted.push(unmount);
  return { container, client, path: () => location.path, text: () => container.textContent ?? "", unmount };
}

/** Clicks an element inside act. */
export async function click(element: Element | null | undefined): Promise<void> {
  if (!element) throw new Error("nothing to click");
  await act(async () => {
    element.dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });
}
