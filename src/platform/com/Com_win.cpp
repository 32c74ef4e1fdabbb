#include "platform/com/Com.h"

#include "platform/com/ComponentRegistry.h"
#include "platform/com/SystemDispatch_win.h"

namespace vantrel {

namespace {

bool Entered() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
         qualifier != APTTYPEQUALIFIER_IMPLICIT_MTA;
}

// The platform keeps the count to itself but tells an initialisation spy
// the thread's count before each entry.
class CountSpy : public IInitializeSpy {
 public:
  DWORD count = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IInitializeSpy) {
      *object = static_cast<IInitializeSpy*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack of the one call that registers it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE PreInitialize(DWORD, DWORD current) override {
    count = current;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostInitialize(HRESULT result, DWORD, DWORD) override { return result; }
  HRESULT STDMETHODCALLTYPE PreUninitialize(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PostUninitialize(DWORD) override { return S_OK; }
};

}  // namespace

// One more entry and exit of the thread's own kind, watched by the spy.
int ComNestingCount() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (!Entered() || FAILED(CoGetApartmentType(&type, &qualifier)))
    return 0;
  CountSpy spy;
  ULARGE_INTEGER cookie;
  if (FAILED(CoRegisterInitializeSpy(&spy, &cookie)))
    return 0;
  DWORD model = type == APTTYPE_MTA ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
  if (SUCCEEDED(CoInitializeEx(nullptr, model)))
    CoUninitialize();
  CoRevokeInitializeSpy(cookie);
  return static_cast<int>(spy.count);
}

std::shared_ptr<Dispatch> CreateComponent(std::u16string_view progId) {
  if (!Entered())
    return nullptr;
  if (ComponentFactory factory = FindComponent(progId))
    return factory();
  return CreateSystemComponent(progId);
}

}  // namespace vantrel
