// Small COM classes shared by the tests of the COM layer.
#pragma once

#include "platform/com/com.h"

#include <atomic>

// A dual interface with a base of its own, so that lookups through a chain can be tested.
struct ITestShape : IDispatch {
    ZARNIK_COM_INTERFACE(ITestShape, IDispatch, "{4FA1012D-89DC-4BF4-A4E8-95DD271184C8}")
    virtual HRESULT Area(LONG* area) = 0;
};

struct ITestSquare : ITestShape {
    ZARNIK_COM_INTERFACE(ITestSquare, ITestShape, "{52D7F7B7-0292-4070-92D1-B138F68F52BF}")
    virtual HRESULT SetSide(LONG side) = 0;
};

struct ITestNamed : IUnknown {
    ZARNIK_COM_INTERFACE(ITestNamed, IUnknown, "{31E8BF75-1944-4A8C-B61A-ADF6E0DF5A65}")
    virtual HRESULT Name(BSTR* name) = 0;
    virtual HRESULT SetName(BSTR name) = 0;
};

// An interface no test object implements.
struct ITestAbsent : IUnknown {
    ZARNIK_COM_INTERFACE(ITestAbsent, IUnknown, "{8E06BA18-AFC9-4488-84E7-F8F87BD2C639}")
    virtual HRESULT Nothing() = 0;
};

inline constexpr CLSID CLSID_TestSquare = com::GuidFromText("{134721C8-19AA-49D7-B140-773CD0FB6A39}");

// Counts its instances so that tests can see exactly when one dies.
class Square final : public com::Object<com::DispatchImpl<ITestSquare>, ITestNamed> {
public:
    static std::atomic<int> live;

    Square() { ++live; }

    HRESULT Area(LONG* area) override {
        if (area == nullptr)
            return E_POINTER;
        *area = side_ * side_;
        return S_OK;
    }
    HRESULT SetSide(LONG side) override {
        if (side < 0)
            return com::ReportError(E_INVALIDARG, "A side cannot be negative: «côté»", "Test.Square",
                                    com::uuidof<ITestSquare>());
        side_ = side;
        return S_OK;
    }
    HRESULT Name(BSTR* name) override {
        if (name == nullptr)
            return E_POINTER;
        *name = com::BstrFromString(name_);
        return S_OK;
    }
    HRESULT SetName(BSTR name) override {
        name_ = com::StringFromBstr(name);
        return S_OK;
    }

private:
    ~Square() override { --live; }

    LONG side_ = 0;
    std::string name_;
};

inline std::atomic<int> Square::live{0};

// What a generated wrapper does: call the raw method, throw the COM error when it fails.
inline void SetSideOrThrow(ITestSquare* square, LONG side) {
    HRESULT hr = square->SetSide(side);
    if (FAILED(hr))
        com::_com_issue_errorex(hr, square, com::uuidof<ITestSquare>());
}

// Balances CoInitialize for the test's thread.
class ComInit {
public:
    ComInit() : hr_(com::CoInitialize(nullptr)) {}
    ~ComInit() {
        if (SUCCEEDED(hr_))
            com::CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

private:
    HRESULT hr_;
};
