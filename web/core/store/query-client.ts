// The page's one query cache, with the library's defaults: failed queries retried three times
// with doubling delays, mutations not retried, results stale at once, unused results dropped
// after five minutes.
import { QueryClient } from "@tanstack/react-query";

export const queryClient = new QueryClient();
