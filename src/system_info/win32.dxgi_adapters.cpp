// The graphics adapters that DXGI enumerates, with the PCI places that the system's device list
// gives them.
#include "system_info/win32.dxgi_adapters.hpp"

#include <windows.h>
// DXGI and the device installation API need windows.h first.
#include <dxgi.h>
#include <setupapi.h>
// The GUID of the display-adapter interface is defined here, not only declared.
#include <initguid.h>
#include <ntddvdeo.h>

#include "platform/utf16_text.hpp"

// Our own declarations of the two display-driver calls that tell which adapter (its LUID) a
// display-adapter interface of the device list belongs to, from their documented C interface.
// Both return an NTSTATUS, 0 for success.
namespace kelu::win32::kmt {
using Handle = UINT;
struct OpenAdapterFromDeviceName {
  const wchar_t* device_name;  // the interface's path
  Handle adapter;              // out
  LUID adapter_luid;           // out
};
struct CloseAdapter {
  Handle adapter;
};
}  // namespace kelu::win32::kmt
extern "C" LONG WINAPI
D3DKMTOpenAdapterFromDeviceName(kelu::win32::kmt::OpenAdapterFromDeviceName*);
extern "C" LONG WINAPI D3DKMTCloseAdapter(const kelu::win32::kmt::CloseAdapter*);

namespace kelu {
namespace {

template <typename T>
struct Released {
  T* object = nullptr;
  ~Released() {
    if (object != nullptr) object->Release();
  }
};

struct PlacedAdapter {
  LUID luid;
  PciLocation location;
};

std::optional<LUID> adapter_luid(const wchar_t* interface_path) {
  win32::kmt::OpenAdapterFromDeviceName open{interface_path, 0, {}};
  if (D3DKMTOpenAdapterFromDeviceName(&open) != 0) return std::nullopt;
  const win32::kmt::CloseAdapter close{open.adapter};
  (void)D3DKMTCloseAdapter(&close);
  return open.adapter_luid;
}

std::optional<DWORD> number_property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD type = 0;
  DWORD value = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                         reinterpret_cast<BYTE*>(&value), sizeof value, nullptr) ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

bool is_pci_device(HDEVINFO set, SP_DEVINFO_DATA& device) {
  wchar_t enumerator[16] = {};
  DWORD type = 0;
  return SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_ENUMERATOR_NAME, &type,
                                           reinterpret_cast<BYTE*>(enumerator),
                                           sizeof enumerator - sizeof(wchar_t), nullptr) &&
         type == REG_SZ && std::wstring_view(enumerator) == L"PCI";
}

// The present display-adapter interfaces of PCI devices, each with its adapter's LUID and its
// device's bus number and address.
std::vector<PlacedAdapter> placed_adapters() {
  const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISPLAY_ADAPTER, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::vector<PlacedAdapter> placed;
  SP_DEVICE_INTERFACE_DATA entry{};
  entry.cbSize = sizeof entry;
  for (DWORD i = 0;
       SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISPLAY_ADAPTER, i, &entry);
       ++i) {
    DWORD size = 0;
    (void)SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::vector<DWORD> buffer(size / sizeof(DWORD) + 1);  // the detail record is DWORD-aligned
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof *detail;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, size, nullptr, &device) ||
        !is_pci_device(set, device)) {
      continue;
    }
    const auto luid = adapter_luid(detail->DevicePath);
    const auto bus = number_property(set, device, SPDRP_BUSNUMBER);
    const auto address = number_property(set, device, SPDRP_ADDRESS);
    if (luid && bus && address) {
      placed.push_back({*luid, pci_location_of_bus_and_address(*bus, *address)});
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return placed;
}

std::optional<PciLocation> location_of(const std::vector<PlacedAdapter>& placed, LUID luid) {
  for (const auto& adapter : placed) {
    if (adapter.luid.LowPart == luid.LowPart && adapter.luid.HighPart == luid.HighPart) {
      return adapter.location;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<GraphicsAdapter> dxgi_adapters() {
  (void)CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // already initialised is fine
  Released<IDXGIFactory1> factory;
  if (FAILED(CreateDXGIFactory1(IID_IDXGIFactory1, reinterpret_cast<void**>(&factory.object)))) {
    return {};
  }
  std::vector<GraphicsAdapter> adapters;
  // The device list is read once a listing, at the first NVIDIA adapter: only NVIDIA adapters
  // can be the NVIDIA library's devices, and others need no place.
  std::optional<std::vector<PlacedAdapter>> placed;
  for (UINT index = 0;; ++index) {
    Released<IDXGIAdapter1> adapter;
    if (factory.object->EnumAdapters1(index, &adapter.object) != S_OK) break;
    DXGI_ADAPTER_DESC1 description{};
    (void)adapter.object->GetDesc1(&description);
    if (!placed && description.VendorId == kNvidiaVendorId) placed = placed_adapters();
    const std::u16string units(std::begin(description.Description),
                               std::end(description.Description));
    adapters.push_back(GraphicsAdapter{
        utf8_without_trailing_nuls(units), description.DedicatedVideoMemory,
        placed ? location_of(*placed, description.AdapterLuid) : std::nullopt,
        PciIds{static_cast<std::uint16_t>(description.VendorId),
               static_cast<std::uint16_t>(description.DeviceId), description.SubSysId}});
  }
  return adapters;
}

}  // namespace kelu
