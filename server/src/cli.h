// Subcommands of `tidewell-server company ...` added by modules from their own files:
//   static tw::cli::CompanyCommand set_pix{[](CLI::App& company) {
//     auto* cmd = company.add_subcommand("set-pix", "...");
//     ... cmd->callback([=] { auto pool = tw::cli::open_migrated(*db_url); ... });
//   }};
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::cli {

std::vector<std::function<void(CLI::App&)>>& company_command_registry();

struct CompanyCommand {
  explicit CompanyCommand(std::function<void(CLI::App&)> add) { company_command_registry().push_back(std::move(add)); }
};

// Opens the database named by --db and applies pending migrations.
std::unique_ptr<store::Pool> open_migrated(const std::string& db_url);

// Company id for a code, or a CLI::ValidationError with a clear message.
int64_t require_company(store::Db& db, const std::string& code);

}  // namespace tw::cli
