#include "api/account_response.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelu {
namespace {

// The parse of `text` in one line: the fields read, or "error: " and the reader's message.
std::string parsed(const std::string& text) {
  const auto r = parse_response(text);
  if (!r) return "error: " + r.error();
  std::string out = "status=" + std::to_string(r->status);
  if (r->data) out += " data=" + r->data->accessToken + "," + r->data->refreshToken;
  if (r->message) out += " message=" + *r->message;
  if (r->errors) {
    out += " errors=" + std::to_string(r->errors->size());
    for (const auto& e : *r->errors) {
      out += " [" + e.message.value_or("-") + "|" + e.parameter.value_or("-") + "]";
    }
  }
  return out;
}

TEST(AccountResponseTest, ReadsTheEnvelope) {
  const struct {
    std::string text;
    std::string fields;
  } cases[] = {
      {R"({"status":200,"data":{"accessToken":"a","refreshToken":"r"}})", "status=200 data=a,r"},
      // Other members anywhere are ignored, whatever they hold, twice included.
      {" \r\n\t{\"x\":{\"status\":\"no\"},\"data\":{\"refreshToken\":\"r\",\"id\":[1,{}],"
       "\"accessToken\":\"a\"},\"status\":0,\"x\":-1.5e3,\"y\":[true,false,null]} \n",
       "status=0 data=a,r"},
      {R"({"status":65535,"data":null,"message":null,"errors":null})", "status=65535"},
      {R"({"status":401,"message":"","errors":[{"message":"m","parameter":"p"},{},)"
       R"({"message":null,"other":1}]})",
       "status=401 message= errors=3 [m|p] [-|-] [-|-]"},
      // Escapes are decoded, member names included.
      {R"({"st\u0061tus":7,"message":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})",
       "status=7 message=\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.fields) << c.text;
}

TEST(AccountResponseTest, FaultsNameWhatAndWhere) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"  \n ", "EOF while parsing a value at line 2 column 2"},
      {"<html>502</html>", "expected value at line 1 column 1"},
      {"[]", "invalid type: sequence, expected struct Response at line 1 column 1"},
      {R"("status")", "invalid type: string, expected struct Response at line 1 column 1"},
      {"{}", "missing field `status` at line 1 column 2"},
      {"{\n  \"data\": {}\n}", "missing field `accessToken` at line 2 column 12"},
      {R"({"status":200,"data":{"accessToken":"a"}})",
       "missing field `refreshToken` at line 1 column 40"},
      {R"({"status":200,"status":200})", "duplicate field `status` at line 1 column 15"},
      {R"({"status":1,"data":{"accessToken":"a","accessToken":"b","refreshToken":"r"}})",
       "duplicate field `accessToken` at line 1 column 39"},
      {R"({"status":"200"})", "invalid type: string, expected u16 at line 1 column 11"},
      {R"({"status":200.0})",
       "invalid type: floating point `200.0`, expected u16 at line 1 column 11"},
      {R"({"status":2e2})", "invalid type: floating point `2e2`, expected u16 at line 1 column 11"},
      {R"({"status":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 11"},
      {R"({"status":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 11"},
      {R"({"status":99999999999999999999})", "number out of range at line 1 column 11"},
      {R"({"status":null})", "invalid type: null, expected u16 at line 1 column 11"},
      {R"({"status":200,"data":"token"})",
       "invalid type: string, expected struct LoginResponse at line 1 column 22"},
      {R"({"status":200,"data":{"accessToken":5,"refreshToken":"r"}})",
       "invalid type: integer `5`, expected a string at line 1 column 37"},
      {R"({"status":200,"data":{"accessToken":null,"refreshToken":"r"}})",
       "invalid type: null, expected a string at line 1 column 37"},
      {R"({"status":1,"message":true})",
       "invalid type: boolean `true`, expected a string at line 1 column 23"},
      {R"({"status":1,"errors":{}})", "invalid type: map, expected a sequence at line 1 column 22"},
      {R"({"status":1,"errors":[null]})",
       "invalid type: null, expected struct ErrorDetail at line 1 column 23"},
      {R"({"status":1,"errors":[{"parameter":["p"]}]})",
       "invalid type: sequence, expected a string at line 1 column 36"},
      // A well-formed value followed by more than white space.
      {R"({"status":200} x)", "trailing characters at line 1 column 16"},
      {R"({"status":200}{})", "trailing characters at line 1 column 15"},
      // Syntax, in known and in ignored members alike.
      {R"({"status":200,})", "trailing comma at line 1 column 15"},
      {R"({"status":200 "x":1})", "expected `,` or `}` at line 1 column 15"},
      {R"({"status" 200})", "expected `:` at line 1 column 11"},
      {R"({status:200})", "key must be a string at line 1 column 2"},
      {R"({"status":200,"x":[1,]})", "trailing comma at line 1 column 22"},
      {R"({"status":200,"x":tru})", "expected ident at line 1 column 22"},
      {R"({"status":200,"x":01})", "expected `,` or `}` at line 1 column 20"},
      {R"({"status":200,"x":1.})", "invalid number at line 1 column 21"},
      {R"({"status":200,"x":"a\qb"})", "invalid escape at line 1 column 22"},
      {R"({"status":200,"x":"\u12g4"})", "invalid escape at line 1 column 24"},
      {R"({"status":200,"x":"\ud800"})", "lone surrogate in hex escape at line 1 column 26"},
      {"{\"status\":200,\"x\":\"a\tb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 21"},
      {R"({"status":200,"message":"abc)", "EOF while parsing a string at line 1 column 29"},
      {R"({"status":200)", "EOF while parsing an object at line 1 column 14"},
      {R"({"status":1,"errors":[)", "EOF while parsing a value at line 1 column 23"},
      // Columns count characters, not bytes.
      {"{\"message\":\"\xC3\xA9\xC3\xA9\",}", "trailing comma at line 1 column 17"},
      {std::string(200, '[') + std::string(200, ']'),
       "invalid type: sequence, expected struct Response at line 1 column 1"},
      {"{\"status\":1,\"x\":" + std::string(200, '['),
       "recursion limit exceeded at line 1 column 143"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), "error: " + c.error) << c.text;
}

TEST(AccountResponseTest, FaultsNeverQuoteStringValues) {
  const std::string secret = "s3cr3t-t0ken";
  for (const std::string& text : {
           R"({"status":")" + secret + R"("})",
           R"({"status":200,"data":")" + secret + R"("})",
           R"({"status":200,"data":{"accessToken":")" + secret + R"("}})",
           R"({"status":[")" + secret + R"("]})",
           R"({"status":200,"message":")" + secret + "\n\"}",
       }) {
    const auto r = parse_response(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().find(secret), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace kelu
