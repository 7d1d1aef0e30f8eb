import { existsSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import {
  CustomLanguageDetector,
  LANGUAGE_STORAGE_KEY,
  type DetectionWindow,
} from "../../core/i18n/language-detector.ts";
import { changeLanguage, i18n } from "../../core/i18n/i18n.ts";
import { flagOf, supportedLanguages } from "../../core/i18n/languages.ts";
import { FALLBACK_TABLE, loadTable, type TranslationTable } from "../../core/i18n/tables.ts";

const HERE = dirname(fileURLToPath(import.meta.url));
const PUBLIC = join(HERE, "../../public");
const TABLES = join(HERE, "../../core/i18n/tables");

/** Every language's table, English as the page starts with it and the others as they are read. */
const translationTables: Record<string, TranslationTable> = {};
beforeAll(async () => {
  for (const { code } of supportedLanguages) {
    translationTables[code] = code === "en-US" ? FALLBACK_TABLE : await loadTable(code);
  }
});

/** Every key of the page's texts. */
const KEYS = [
  "cloud_node.label.expiry_date",
  "cloud_node.label.my_nodes",
  "cloud_node.label.reward_received",
  "common.label.ai_on_edge_computing",
  "common.label.auto",
  "common.label.connected",
  "common.label.connecting",
  "common.label.disconnected",
  "computer.label.computer_information",
  "computer.label.cpu",
  "computer.label.free_disk_space",
  "computer.label.gpu",
  "computer.label.network",
  "computer.label.operating_system",
  "computer.label.ram",
  "date.label.today",
  "date.label.yesterday",
  "diagnosis.label.docker_installed",
  "diagnosis.label.docker_is_running",
  "diagnosis.label.docker_not_installed",
  "diagnosis.label.docker_not_installed_button",
  "diagnosis.label.docker_not_installed_description",
  "diagnosis.label.docker_not_started",
  "diagnosis.label.docker_not_started_button",
  "diagnosis.label.docker_not_started_description",
  "diagnosis.label.error_diagnosis",
  "diagnosis.label.has_problem",
  "diagnosis.label.internet_not_reachable",
  "diagnosis.label.internet_not_reachable_description",
  "diagnosis.label.internet_reachable",
  "diagnosis.label.no_problem_found",
  "error.http.bad_gateway",
  "error.http.bad_request",
  "error.http.conflict",
  "error.http.forbidden",
  "error.http.gone",
  "error.http.internal_server_error",
  "error.http.length_required",
  "error.http.method_not_allowed",
  "error.http.not_acceptable",
  "error.http.not_found",
  "error.http.payload_too_large",
  "error.http.precondition_failed",
  "error.http.proxy_authentication_required",
  "error.http.request_timeout",
  "error.http.service_unavailable",
  "error.http.unauthorized",
  "error.no_internet_connection",
  "job.label.estimated_time",
  "job.label.waiting_for_job",
  "language",
  "language.button.ok",
  "language.placeholder.search_for_language",
  "login.label.about_us",
  "login.label.ai_edge_computing_sharing_economy",
  "login.label.dont_have_account",
  "login.label.email",
  "login.label.enter_password",
  "login.label.enter_your_email",
  "login.label.enter_your_phone_number",
  "login.label.forgot_password",
  "login.label.how_to_scan_qr_code",
  "login.label.join_the_global_edge_computing_system_to_earn_more_kelu_now",
  "login.label.language",
  "login.label.login",
  "login.label.login_with_account",
  "login.label.login_with_qr_code",
  "login.label.login_with_sso",
  "login.label.logout_confirm_cancel",
  "login.label.logout_confirm_logout",
  "login.label.logout_confirm_message",
  "login.label.logout_confirm_title",
  "login.label.or_continue_with",
  "login.label.password",
  "login.label.phone_number",
  "login.label.qr_expired",
  "login.label.register",
  "login.label.retry",
  "login.label.scan_qr_code",
  "login.label.to_earn",
  "login.label.train",
  "login.label.use_kelu_ai_mobile_app",
  "login.label.welcome_to_kelu_ai",
  "model.label.all_models",
  "model.label.cancel",
  "model.label.coming_soon",
  "model.label.confirm",
  "model.label.could_not_install_this_model",
  "model.label.disable_model_description",
  "model.label.discontinued",
  "model.label.downloading",
  "model.label.estimate",
  "model.label.estimate_time_and_reward",
  "model.label.install",
  "model.label.installing",
  "model.label.job",
  "model.label.later",
  "model.label.m_to_n_unit",
  "model.label.minimum_system_requirements",
  "model.label.model_name_installation_failed",
  "model.label.model_name_installed_successfully",
  "model.label.model_name_uninstalled_successfully",
  "model.label.models_installed",
  "model.label.n_of_m_downloaded",
  "model.label.new",
  "model.label.out_of_date",
  "model.label.out_of_date_description",
  "model.label.per_job",
  "model.label.please_upgrade_your_system",
  "model.label.popular",
  "model.label.search_model",
  "model.label.training_jobs_related_to_this_model",
  "model.label.trending",
  "model.label.uninstall",
  "model.label.uninstall_model_name_description",
  "model.label.update",
  "model.label.update_to_receive_jobs",
  "model.label.updated_at",
  "model.label.version",
  "model.label.view_details",
  "model.label.your_device_does_not_meet_the_requirements_to_train_jobs_related_to_this_model",
  "profile.label.auto_update_enabled_models",
  "profile.label.check_for_update",
  "profile.label.follow_us",
  "profile.label.logout",
  "profile.label.my_account",
  "profile.label.my_current_balance",
  "profile.label.privacy_policy",
  "profile.label.settings",
  "profile.label.terms_of_service",
  "profile.label.version_number",
  "settings",
  "settings.label.automatic_start_on_system_startup",
  "tour.label.get_started",
  "tour.label.ready_to_start",
  "tour.label.skip",
  "tour.label.step_1_description",
  "tour.label.step_1_title",
  "tour.label.step_2_description",
  "tour.label.step_2_title",
  "tour.label.welcome_to_kelu_ai_pc",
  "tour.label.welcome_to_kelu_ai_pc_description",
  "train.label.all",
  "train.label.completed_duration",
  "train.label.history_detail",
  "train.label.history_empty",
  "train.label.install_now",
  "train.label.job",
  "train.label.next",
  "train.label.previous",
  "train.label.reward",
  "train.label.reward_history",
  "train.label.seconds",
  "train.label.time",
  "train.label.total_balance",
  "train.label.type",
  "train.label.you_have_disabled_auto_run_jobs",
  "train.label.you_must_install_at_least_one_model",
  "tray.label.check_for_updates",
  "tray.label.quit",
  "tray.label.show_window",
  "update.label.check_for_updates",
  "update.label.checking_for_updates",
  "update.label.close",
  "update.label.downloading_update",
  "update.label.later",
  "update.label.new_version_available",
  "update.label.update_in_progress",
  "update.label.update_now",
  "update.label.you_already_have_pending_update_install",
  "update.label.you_are_using_the_latest_version",
  "window.label.application_will_update_after_complete_all_pending_jobs",
  "window.label.cancel",
  "window.label.exit_application",
  "window.label.exit_application_message",
  "window.label.exit_completely",
  "window.label.hide_to_tray",
];

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((match) => match[1]).sort();

describe("the shipped language tables", () => {
  it("are the 21 languages of the chooser, in its order, each with its flag", () => {
    expect(supportedLanguages.map((language) => language.code)).toEqual([
      "id-ID",
      "de-DE",
      "en-US",
      "es-ES",
      "fr-FR",
      "it-IT",
      "nl-NL",
      "pl-PL",
      "pt-PT",
      "sv-SE",
      "vi-VN",
      "tr-TR",
      "el-GR",
      "ru-RU",
      "ar-SA",
      "hi-IN",
      "th-TH",
      "ko-KR",
      "ja-JP",
      "zh-CN",
      "zh-TW",
    ]);
    expect(readdirSync(TABLES).sort()).toEqual(supportedLanguages.map((language) => `${language.code}.json`).sort());
    for (const { code } of supportedLanguages) expect(existsSync(join(PUBLIC, flagOf(code))), code).toBe(true);
  });

  it.each(supportedLanguages.map((language) => [language.code]))(
    "%s holds exactly the 177 keys, no empty text, the placeholders of English and the product word as written",
    (code) => {
      expect(KEYS).toHaveLength(177);
      const table = translationTables[code]!;
      const english = translationTables["en-US"]!;
      expect(Object.keys(table).sort()).toEqual([...KEYS].sort());
      for (const key of KEYS) {
        const text = table[key]!;
        expect(text.trim(), `${code} ${key}`).not.toBe("");
        expect(placeholders(text), `${code} ${key}`).toEqual(placeholders(english[key]!));
        if (english[key]!.includes("Kelu AI")) expect(text, `${code} ${key}`).toContain("Kelu AI");
        if (/\bKELU\b/.test(english[key]!)) expect(text, `${code} ${key}`).toContain("KELU");
      }
    },
  );

  it("English holds the texts the screens quote", () => {
    expect(translationTables["en-US"]).toMatchObject({
      "error.http.service_unavailable": "Service Unavailable",
      "error.no_internet_connection": "No internet connection",
      "login.label.qr_expired": "QR Expired",
      "login.label.use_kelu_ai_mobile_app": "Use Kelu AI mobile app to scan QR code and login.",
      "model.label.model_name_installation_failed": "{{model_name}} installed failed",
      "update.label.new_version_available": "New version available {{version}}",
      language: "Language",
      "language.button.ok": "OK",
      settings: "Settings",
    });
  });
});

function fakeWindow(
  parts: Partial<DetectionWindow> & { stored?: string },
): DetectionWindow & { store: Map<string, string> } {
  const store = new Map<string, string>(parts.stored === undefined ? [] : [[LANGUAGE_STORAGE_KEY, parts.stored]]);
  return {
    store,
    localStorage: { getItem: (key) => store.get(key) ?? null, setItem: (key, value) => void store.set(key, value) },
    navigator: parts.navigator ?? { languages: [] },
    document: parts.document ?? { documentElement: { lang: "en" }, cookie: "" },
    location: parts.location ?? { pathname: "/", hostname: "tauri.localhost" },
  };
}

describe("CustomLanguageDetector", () => {
  it.each<[string, Partial<DetectionWindow> & { stored?: string }, string]>([
    ["the stored choice", { stored: "ja-JP", navigator: { languages: ["de-DE"] } }, "ja-JP"],
    ["a web view preferring German", { navigator: { languages: ["de-DE", "en-US"] } }, "de-DE"],
    ["languages without region", { navigator: { languages: ["de", "en"], language: "de" } }, "en-US"],
    ["another region", { navigator: { languages: ["de-AT", "pt-BR"] } }, "en-US"],
    ["another case", { navigator: { languages: ["de-de", "ZH-TW"] } }, "en-US"],
    ["the first exact match in order", { navigator: { languages: ["xx", "ko-KR", "ja-JP"] } }, "ko-KR"],
    ["the legacy user language", { navigator: { languages: [], userLanguage: "th-TH", language: "fr-FR" } }, "th-TH"],
    ["the primary language", { navigator: { languages: ["de"], language: "fr-FR" } }, "fr-FR"],
    ["a stored code outside the list", { stored: "klingon", navigator: { languages: ["sv-SE"] } }, "sv-SE"],
    ["the page's language attribute", { document: { documentElement: { lang: "it-IT" }, cookie: "" } }, "it-IT"],
    ["a language cookie", { document: { documentElement: { lang: "en" }, cookie: "a=1; language=pl-PL" } }, "pl-PL"],
    ["the first path segment", { location: { pathname: "/nl-NL/login", hostname: "x" } }, "nl-NL"],
    ["the first host label", { location: { pathname: "/", hostname: "tr-TR.example" } }, "tr-TR"],
    ["nothing that matches", {}, "en-US"],
  ])("%s", (_name, parts, code) => {
    expect(new CustomLanguageDetector(() => fakeWindow(parts)).detect()).toBe(code);
  });

  it("writes the resolved code as the stored choice, which the next start reads", () => {
    const view = fakeWindow({ stored: "klingon", navigator: { languages: ["vi-VN"] } });
    const detector = new CustomLanguageDetector(() => view);
    detector.cacheUserLanguage(detector.detect());
    expect(view.store.get(LANGUAGE_STORAGE_KEY)).toBe("vi-VN");
    view.navigator = { languages: ["de-DE"] };
    expect(new CustomLanguageDetector(() => view).detect()).toBe("vi-VN");
  });

  it("copes with a storage that refuses access", () => {
    const refusing = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("SecurityError");
      },
    };
    const detector = new CustomLanguageDetector(() => ({
      localStorage: refusing,
      navigator: { languages: ["el-GR"] },
    }));
    expect(detector.detect()).toBe("el-GR");
    expect(() => detector.cacheUserLanguage("el-GR")).not.toThrow();
  });
});

describe("the page's translations", () => {
  afterEach(() => changeLanguage("en-US"));

  it("start in the detected language, written back as the stored choice", () => {
    expect(i18n.language).toBe("en-US");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("en-US");
  });

  it("look keys up whole, fill placeholders, and show an unknown key as it is", () => {
    expect(i18n.t("update.label.new_version_available", { version: "1.2.3" })).toBe("New version available 1.2.3");
    expect(i18n.t("language")).toBe("Language");
    expect(i18n.t("settings")).toBe("Settings");
    expect(i18n.t("no.such.key")).toBe("no.such.key");
    expect(i18n.t("model.label.n_of_m_downloaded", { n: 1 })).toBe("1 of {{m}} downloaded");
    expect(i18n.t("model.label.n_of_m_downloaded", { n: 1, m: undefined })).toBe("1 of  downloaded");
    expect(i18n.t("model.label.updated_at", { date: "<b>today</b>" })).toBe("Updated: <b>today</b>");
  });

  it("start in a stored language other than English once its table is in", async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "de-DE");
    vi.resetModules();
    const fresh = await import("../../core/i18n/i18n.ts");
    await fresh.i18nReady;
    expect(fresh.i18n.language).toBe("de-DE");
    expect(fresh.i18n.t("settings")).toBe(translationTables["de-DE"]!.settings);
    expect(fresh.i18n.t("settings")).not.toBe("Settings");
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "en-US");
  });

  it("have no table for a code outside the page's languages", async () => {
    await expect(loadTable("xx-XX")).rejects.toThrow('No translation table for "xx-XX"');
  });

  it("change language everywhere and store the choice", async () => {
    await changeLanguage("vi-VN");
    expect(i18n.t("login.label.login")).toBe("Đăng nhập");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("vi-VN");
  });
});
