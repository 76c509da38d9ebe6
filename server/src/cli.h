// Subcommands of `tidewell-server company ...` added by modules from their own files:
//   static tw::cli::CompanyCommand set_pix{[](CLI::App& company) {
//     auto* cmd = company.add_subcommand("set-pix", "...");
//     ... cmd->callback([=] { auto pool = tw::cli::open_migrated(*db_url); ... });
//   }};
// Top-level commands (`tidewell-server user ...`) register the same way with ServerCommand.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::cli {

std::vector<std::function<void(CLI::App&)>>& company_command_registry();
std::vector<std::function<void(CLI::App&)>>& server_command_registry();

struct CompanyCommand {
  explicit CompanyCommand(std::function<void(CLI::App&)> add) { company_command_registry().push_back(std::move(add)); }
};
struct ServerCommand {
  explicit ServerCommand(std::function<void(CLI::App&)> add) { server_command_registry().push_back(std::move(add)); }
};

// Help, labels and parse errors in Portuguese. Call on the main app before adding options and
// subcommands (they inherit it), and once more after, for the groups of the subcommands.
void portuguese(CLI::App& app);

// A message on one line (libpq's span several), for the console and the launcher.
std::string one_line(std::string text);

// Why HOST:PORT cannot be listened on ("a porta 5013 já está em uso por outro programa", ...),
// found by binding a plain socket to it (and closing it); empty when that bind succeeds.
std::string bind_failure_reason(const std::string& host, int port);

// Opens the database named by --db and applies pending migrations.
std::unique_ptr<store::Pool> open_migrated(const std::string& db_url);

// Company id for a code, or a CLI::ValidationError with a clear message.
int64_t require_company(store::Db& db, const std::string& code);

}  // namespace tw::cli
