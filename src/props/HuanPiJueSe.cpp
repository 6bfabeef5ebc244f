/*
 * Looks up the animator on its own object at start.
 */
#include "props/HuanPiJueSe.h"

SH_REFLECT(HuanPiJueSe, "HuanPiJueSe") {
    r.Field("sprites", &HuanPiJueSe::sprites);
}

void HuanPiJueSe::Start() {
    m_animator = GetComponent<sh::Animator>();
}
