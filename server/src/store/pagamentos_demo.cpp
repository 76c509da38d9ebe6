// The demo company can show a PIX charge from its first start. The key is the well-known sample
// CPF, which no real account uses.
#include "store/demo_seed.h"
#include "store/pagamentos_repo.h"

namespace {

const tw::store::DemoSeed seed_pix{
    "pagamentos", [](tw::store::Db& db, int64_t empresa) {
      tw::store::pagamentos::set_pix_receiver(db, empresa, {"52998224725", "Lavanderia Demo", "Sao Paulo"});
    }};

}  // namespace
