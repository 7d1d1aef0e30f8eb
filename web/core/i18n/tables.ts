// The 21 translation tables, all part of the bundle.
import idID from "./tables/id-ID.json";
import deDE from "./tables/de-DE.json";
import enUS from "./tables/en-US.json";
import esES from "./tables/es-ES.json";
import frFR from "./tables/fr-FR.json";
import itIT from "./tables/it-IT.json";
import nlNL from "./tables/nl-NL.json";
import plPL from "./tables/pl-PL.json";
import ptPT from "./tables/pt-PT.json";
import svSE from "./tables/sv-SE.json";
import viVN from "./tables/vi-VN.json";
import trTR from "./tables/tr-TR.json";
import elGR from "./tables/el-GR.json";
import ruRU from "./tables/ru-RU.json";
import arSA from "./tables/ar-SA.json";
import hiIN from "./tables/hi-IN.json";
import thTH from "./tables/th-TH.json";
import koKR from "./tables/ko-KR.json";
import jaJP from "./tables/ja-JP.json";
import zhCN from "./tables/zh-CN.json";
import zhTW from "./tables/zh-TW.json";

/** A flat map from key to text. */
export type TranslationTable = Record<string, string>;

export const translationTables: Record<string, TranslationTable> = {
  "id-ID": idID,
  "de-DE": deDE,
  "en-US": enUS,
  "es-ES": esES,
  "fr-FR": frFR,
  "it-IT": itIT,
  "nl-NL": nlNL,
  "pl-PL": plPL,
  "pt-PT": ptPT,
  "sv-SE": svSE,
  "vi-VN": viVN,
  "tr-TR": trTR,
  "el-GR": elGR,
  "ru-RU": ruRU,
  "ar-SA": arSA,
  "hi-IN": hiIN,
  "th-TH": thTH,
  "ko-KR": koKR,
  "ja-JP": jaJP,
  "zh-CN": zhCN,
  "zh-TW": zhTW,
};
