// The graphics adapters that DXGI enumerates.
#include "system_info/win32.dxgi_adapters.hpp"

#include <windows.h>
// DXGI needs windows.h first.
#include <dxgi.h>

#include "platform/utf16_text.hpp"

namespace kelu {
namespace {

template <typename T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object != nullptr) object->Release();
  }
};

}  // namespace

std::vector<GraphicsAdapter> dxgi_adapters() {
  (void)CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // already initialised is fine
  Released<IDXGIFactory1> factory;
  if (FAILED(CreateDXGIFactory1(IID_IDXGIFactory1, reinterpret_cast<void**>(&factory.object)))) {
    return {};
  }
  std::vector<GraphicsAdapter> adapters;
  for (UINT index = 0;; ++index) {
    Released<IDXGIAdapter1> adapter;
    if (factory.object->EnumAdapters1(index, &adapter.object) != S_OK) break;
    DXGI_ADAPTER_DESC1 description{};
    (void)adapter.object->GetDesc1(&description);
    const std::u16string units(std::begin(description.Description),
                               std::end(description.Description));
    adapters.push_back(
        GraphicsAdapter{utf8_without_trailing_nuls(units), description.DedicatedVideoMemory, ""});
  }
  return adapters;
}

}  // namespace kelu
