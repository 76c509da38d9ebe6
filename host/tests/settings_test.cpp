#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bridge.h"
#include "settings.h"

namespace fs = std::filesystem;
using tw::settings::normalize_server;

TEST(Settings, ServerAddresses) {
  const std::pair<const char*, const char*> good[] = {
      {"http://127.0.0.1:5013", "http://127.0.0.1:5013"},
      {"  https://lavanderia.exemplo.com.br/ ", "https://lavanderia.exemplo.com.br"},
      {"https://loja.local/tidewell//", "https://loja.local/tidewell"},
      {"http://[::1]:5013", "http://[::1]:5013"},
      {"http://servidor-loja:80", "http://servidor-loja:80"},
      {"", ""},
  };
  for (const auto& [in, out] : good) EXPECT_EQ(normalize_server(in), std::optional<std::string>(out)) << in;
  for (const char* bad :
       {"127.0.0.1:5013", "ftp://x", "javascript:alert(1)", "http://", "http://:5013", "http://user:senha@loja",
        "http://loja?x=1", "http://loja#a", "http://lo ja", "http://loja:0", "http://loja:65536", "http://loja:12a",
        "http://loja\"+alert(1)+\"", "http://loja/\n", "http://[zz]:1", "https://loja</script>"})
    EXPECT_EQ(normalize_server(bad), std::nullopt) << bad;
}

class SettingsFile : public ::testing::Test {
protected:
  fs::path dir = fs::temp_directory_path() / ("tw-settings-" + std::to_string(::getpid()));
  std::string path = (dir / "sub" / "configuracoes.json").string();
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SettingsFile, SavedSettingsComeBackAndStayPrivate) {
  EXPECT_EQ(tw::settings::load(path), tw::settings::Settings{});  // no file: defaults
  const tw::settings::Settings s{"https://loja.local", "Etiquetas-Balcão", "Recibos", false};
  ASSERT_EQ(tw::settings::save(path, s), "");
  EXPECT_EQ(tw::settings::load(path), s);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(fs::status(dir / "sub").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(SettingsFile, DamagedOrEditedFilesFallBackPerValue) {
  fs::create_directories(fs::path(path).parent_path());
  std::string error;
  std::ofstream(path) << "{ not json";
  EXPECT_EQ(tw::settings::load(path, &error), tw::settings::Settings{});
  EXPECT_NE(error, "");
  // a hand-edited file: each bad value alone falls back
  std::ofstream(path) << R"j({"servidor":"javascript:alert(1)","impressoraEtiquetas":"Eti quetas",
                              "impressoraRecibos":"Recibos","imprimirDireto":"sim"})j";
  const auto s = tw::settings::load(path);
  EXPECT_EQ(s.servidor, "");
  EXPECT_EQ(s.impressora_etiquetas, "");
  EXPECT_EQ(s.impressora_recibos, "Recibos");
  EXPECT_TRUE(s.imprimir_direto);
}

TEST_F(SettingsFile, BridgeSavesPrintersAndServerAndRoutesPrintJobs) {
  using nlohmann::json;
  tw::bridge::Bridge b(path);
  // the page script carries the server as JSON, whatever it holds
  EXPECT_NE(b.page_script().find(R"("servidor":"")"), std::string::npos);

  auto d = b.handle("salvarServidor", R"({"servidor":"http://127.0.0.1:5099/"})");
  ASSERT_TRUE(d.reply && d.reply->ok) << (d.reply ? d.reply->payload : "");
  EXPECT_TRUE(d.reload_page);
  EXPECT_NE(b.page_script().find(R"("servidor":"http://127.0.0.1:5099")"), std::string::npos);
  d = b.handle("salvarServidor", R"({"servidor":"ftp://x"})");
  ASSERT_TRUE(d.reply);
  EXPECT_FALSE(d.reply->ok);
  EXPECT_FALSE(d.reload_page);
  EXPECT_EQ(tw::settings::load(path).servidor, "http://127.0.0.1:5099");

  for (const char* bad : {R"({"impressoraEtiquetas":"a b","impressoraRecibos":"","imprimirDireto":true})",
                          R"({"impressoraEtiquetas":"","impressoraRecibos":"","imprimirDireto":1})",
                          R"({"impressoraRecibos":"","imprimirDireto":true})"}) {
    d = b.handle("salvarImpressoras", bad);
    ASSERT_TRUE(d.reply) << bad;
    EXPECT_FALSE(d.reply->ok) << bad;
  }
  d = b.handle("salvarImpressoras",
               R"({"impressoraEtiquetas":"Etiquetas","impressoraRecibos":"","imprimirDireto":true})");
  ASSERT_TRUE(d.reply && d.reply->ok);
  EXPECT_EQ(tw::settings::load(path).servidor, "http://127.0.0.1:5099");  // untouched

  const char* labels = R"({"documento":"etiquetas","titulo":"Etiquetas - ROL #7","html":"<p>x</p>",
                            "larguraMm":60,"alturaMm":30,"paginas":3})";
  d = b.handle("imprimir", labels);
  ASSERT_TRUE(d.print);
  EXPECT_EQ(d.print->printer, "Etiquetas");
  EXPECT_EQ(d.print->pages, 3);
  const auto said = json::parse(b.printed(*d.print, {tw::bridge::PrintStatus::Printed, ""}).payload);
  EXPECT_EQ(said["mensagem"], "3 etiquetas enviadas para Etiquetas");
  const auto missing = json::parse(b.printed(*d.print, {tw::bridge::PrintStatus::PrinterMissing, ""}).payload);
  EXPECT_EQ(missing["situacao"], "falha");
  EXPECT_EQ(missing["oferecerDialogo"], true);
  EXPECT_NE(missing["mensagem"].get<std::string>().find("Etiquetas não encontrada"), std::string::npos);

  // asked for the dialog, or no receipt printer chosen: the dialog, the chosen printer preselected
  json with_dialog = json::parse(labels);
  with_dialog["dialogo"] = true;
  d = b.handle("imprimir", with_dialog.dump());
  ASSERT_TRUE(d.print);
  EXPECT_EQ(d.print->printer, "");
  EXPECT_EQ(d.print->suggested_printer, "Etiquetas");
  d = b.handle("imprimir", R"({"documento":"recibo","html":"<p>x</p>","larguraMm":80,"alturaMm":140})");
  ASSERT_TRUE(d.print);
  EXPECT_EQ(d.print->printer, "");
  EXPECT_EQ(json::parse(b.printed(*d.print, {tw::bridge::PrintStatus::Printed, ""}).payload)["situacao"], "dialogo");

  for (const char* bad : {R"({"documento":"boleto","html":"x","larguraMm":60,"alturaMm":30})",
                          R"({"documento":"recibo","html":"","larguraMm":80,"alturaMm":30})",
                          R"({"documento":"recibo","html":"x","larguraMm":0,"alturaMm":30})",
                          R"({"documento":"recibo","html":"x","larguraMm":80,"alturaMm":1e9})", "[]"}) {
    d = b.handle("imprimir", bad);
    ASSERT_TRUE(d.reply) << bad;
    EXPECT_FALSE(d.reply->ok) << bad;
  }
}
