// `tidewell-server company set-timezone`: the company's IANA time zone (dashboard months, history
// moments). Without it a company lives in America/Sao_Paulo.
#include <iostream>
#include <memory>

#include "cli.h"
#include "domain/fuso.h"
#include "store/company_data.h"

namespace {

// A namespace-scope object, so the lambda is handed over during static initialisation and no other
// code has to call this one by name.
const tw::cli::CompanyCommand setTimezone{[](CLI::App& company) {
  auto* cmd = company.add_subcommand("set-timezone", "Define o fuso horário da empresa (nome IANA)");
  // CLI11 writes into these strings while parsing, after this lambda has returned. The callback
  // copies the shared pointers, which keeps the strings alive until then.
  auto db = std::make_shared<std::string>();
  auto codigo = std::make_shared<std::string>();
  auto zona = std::make_shared<std::string>();
  cmd->add_option("--db", *db, "Banco (como em --db)")->required();
  cmd->add_option("--code", *codigo, "Código da empresa")->required();
  cmd->add_option("--tz", *zona, "Fuso IANA, por exemplo America/Manaus ou America/Rio_Branco")->required();
  cmd->callback([=] {
    // Tested before the database is opened, so a mistyped zone ends the command without migrating
    // or writing anything.
    if (!tw::fuso::valido(*zona))
      throw CLI::ValidationError("company set-timezone",
                                 "fuso horário desconhecido: " + *zona + " (use um nome IANA, ex. America/Manaus)");
    auto pool = tw::cli::open_migrated(*db);
    auto lease = pool->lease();
    const auto empresa = tw::cli::require_company(*lease, *codigo);
    tw::store::set_setting(*lease, empresa, "fuso.horario", *zona);
    std::cout << "Fuso horário definido: " << *zona << std::endl;
  });
}};

}  // namespace
