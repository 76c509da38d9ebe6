// `tidewell-server user reset-password`: the way back in when an administrator's password is lost
// (the first one is shown only once, at the first start).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/auth.h"
#include "cli.h"
#include "domain/auth.h"

namespace {

void add_user_commands(CLI::App& app) {
  auto* user = app.add_subcommand("user", "Administra usuários de uma empresa");
  // A bare `user` is a parse error instead of a command that silently does nothing.
  user->require_subcommand(1);
  auto* reset =
      user->add_subcommand("reset-password", "Define uma nova senha para um usuário e encerra as sessões dele");
  auto db = std::make_shared<std::string>();
  auto code = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>();
  auto password = std::make_shared<std::string>();
  reset->add_option("--db", *db, "Banco (como em --db)")->required();
  reset->add_option("--code", *code, "Código da empresa")->required();
  reset->add_option("--user", *name, "Usuário (login)")->required();
  reset->add_option("--password", *password,
                    "Nova senha, mínimo 6 (ou TIDEWELL_NEW_PASSWORD; sem ela, uma é gerada e mostrada uma vez)");
  reset->callback([=] {
    // The password comes from the option, then the environment, then the generator. An empty value
    // counts as not given at each step.
    std::string pass = *password;
    if (pass.empty())
      if (const char* env = std::getenv("TIDEWELL_NEW_PASSWORD")) pass = env;
    bool generated = pass.empty();
    if (generated) pass = tw::domain::random_password();
    // size() counts bytes, so an accented letter in UTF-8 counts as two. Both limits also run on a
    // generated password, whose default 14 characters pass.
    if (pass.size() < 6) throw CLI::ValidationError("--password", "a senha deve ter no mínimo 6 caracteres");
    if (pass.size() > 200) throw CLI::ValidationError("--password", "senha muito longa (máximo de 200 caracteres)");
    // Throws if libsodium cannot start, here still before the database is opened and migrated.
    tw::domain::crypto_init();
    auto pool = tw::cli::open_migrated(*db);
    auto lease = pool->lease();
    int64_t empresa = tw::cli::require_company(*lease, *code);
    // A false result ends the command before anything is printed, so a generated password is shown
    // only once it is really in force.
    if (!tw::app::auth::redefinir_senha(*lease, empresa, *name, pass))
      throw CLI::ValidationError("--user", "usuário não encontrado na empresa " + *code + ": " + *name);
    // Only a generated password is printed; one the operator supplied is not echoed to the
    // terminal or its logs.
    if (generated)
      std::printf("Senha de %s redefinida. Nova senha (anote, não será mostrada de novo): %s\n", name->c_str(),
                  pass.c_str());
    else
      std::printf("Senha de %s redefinida.\n", name->c_str());
    // stdout is buffered when piped, and this text may hold the only readable copy of the new
    // password.
    std::fflush(stdout);
  });
}

const tw::cli::ServerCommand user_commands{add_user_commands};

}  // namespace
