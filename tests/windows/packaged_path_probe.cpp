// Exits with 1 when it runs from the packaged-apps folder, else 0.
#include "packaged_app.hpp"

int main() { return kelu::check_is_msix() ? 1 : 0; }
