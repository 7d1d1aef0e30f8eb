// The view tree of the page, outermost first.
import { QueryClientProvider } from "@tanstack/react-query";
import { I18nextProvider } from "react-i18next";
import { BrowserRouter } from "react-router-dom";
import { AppRoutes } from "./AppRoutes.tsx";
import { i18n } from "../core/i18n/i18n.ts";
import { queryClient } from "../core/store/query-client.ts";
import { RootErrorBoundary } from "../core/views/RootErrorBoundary.tsx";

export function App() {
  return (
    <RootErrorBoundary>
      <I18nextProvider i18n={i18n} defaultNS="translation">
        <QueryClientProvider client={queryClient}>
          <BrowserRouter>
            <AppRoutes />
          </BrowserRouter>
        </QueryClientProvider>
      </I18nextProvider>
    </RootErrorBoundary>
  );
}
