/*
 * Checks how VARIANT values are copied, cleared, converted and read from call arguments, through
 * the raw functions and through the _variant_t wrapper. Ownership runs through it all: a text or
 * interface in a variant belongs to that variant, a copy gets its own, and clearing gives it back.
 * Plain VARIANT structs have no destructor, so the tests clear by hand what they own, while
 * wrappers do it themselves. The raw functions report failure as an HRESULT, the wrapper's casts
 * by throwing.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using com::_variant_t;

class VariantTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(Square::live.load(), 0) << "a reference was leaked"; }
};

// An integer value of the given kind.
_variant_t Of(VARTYPE vt, LONGLONG value) {
    // Integers own nothing, so v needs no VariantClear once the wrapper has been made from it. The
    // casts cut a value that is too big for its kind, so callers must pass one that fits.
    VARIANT v;
    com::VariantInit(&v);
    v.vt = vt;
    if (vt == VT_I2)
        v.iVal = static_cast<short>(value);
    else if (vt == VT_I4)
        v.lVal = static_cast<LONG>(value);
    else if (vt == VT_UI4)
        v.ulVal = static_cast<ULONG>(value);
    else
        v.llVal = value;
    return _variant_t(v);
}

// The reference count of an object, read without changing it.
ULONG RefsOf(IUnknown* p) {
    // Release returns the count after its decrement, which is the count before the AddRef. The
    // object must already be referenced: from 0 the count would rise to 1 and this Release would
    // destroy it.
    p->AddRef();
    return p->Release();
}

TEST_F(VariantTest, CopyDuplicatesTextAndAddsReferences) {
    auto square = com::MakeObject<Square>();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(square->QueryInterface(&dispatch), S_OK);

    VARIANT text, object, copy;
    com::VariantInit(&text);
    com::VariantInit(&object);
    com::VariantInit(&copy);
    text.vt = VT_BSTR;
    text.bstrVal = com::BstrFromString("Überprüfung ✓");
    object.vt = VT_DISPATCH;
    object.pdispVal = dispatch; // takes the query's reference

    ASSERT_EQ(com::VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(com::StringFromBstr(copy.bstrVal), "Überprüfung ✓");

    // The count is 2 here, one from MakeObject and one from the query. The copy makes it 3,
    // clearing copy brings back 2, and clearing object, which owns the query's reference, leaves
    // 1.
    ULONG before = RefsOf(square->GetUnknown());
    ASSERT_EQ(com::VariantCopy(&copy, &object), S_OK) << "the text held before is freed";
    EXPECT_EQ(copy.pdispVal, dispatch);
    EXPECT_EQ(RefsOf(square->GetUnknown()), before + 1);

    EXPECT_EQ(com::VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(RefsOf(square->GetUnknown()), before);
    com::VariantClear(&object);
    com::VariantClear(&text);
    EXPECT_EQ(RefsOf(square->GetUnknown()), before - 1);

    VARIANT odd;
    com::VariantInit(&odd);
    odd.vt = 0x4000; // a kind this layer does not know
    EXPECT_EQ(com::VariantClear(&odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(com::VariantCopy(&copy, &odd), DISP_E_BADVARTYPE);
}

TEST_F(VariantTest, WrapperConstructorsPickTheKind) {
    // C++ prefers the built-in conversion from a pointer to bool over a user-defined one such as
    // that to std::string. Literals and interface pointers therefore need constructors of their
    // own, or "text" would become a VT_BOOL.
    struct Case {
        _variant_t value;
        VARTYPE vt;
    } cases[] = {
        {_variant_t(), VT_EMPTY},
        {_variant_t(true), VT_BOOL},
        {_variant_t(static_cast<LONG>(5)), VT_I4},
        {_variant_t("text"), VT_BSTR},
        {_variant_t(std::string("text")), VT_BSTR},
        {_variant_t(static_cast<IDispatch*>(nullptr)), VT_DISPATCH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.vt, c.vt);
    // COM's true is -1, not 1, so comparing boolVal with C++ true, which promotes to 1, would
    // fail.
    EXPECT_EQ(_variant_t(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(_variant_t(false).boolVal, VARIANT_FALSE);
    EXPECT_EQ(VARIANT_TRUE, -1);
}

// What stands for a left-out optional argument.
_variant_t Missing() {
    VARIANT v;
    com::VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return _variant_t(v);
}

TEST_F(VariantTest, ChangeTypeConversions) {
    // The overflow rows exceed the range of the target: 70000 is above 32767, the largest VT_I2,
    // and 1 << 33 is 8589934592, above the 2147483647 of VT_I4. Text that is no number gives a
    // type mismatch, but digits that are too large give an overflow. An empty variant converts to
    // 0, whereas an empty string does not convert to a number.
    struct Case {
        _variant_t from;
        VARTYPE to;
        HRESULT hr;
        std::string shown; // the result as text, when hr is S_OK
    } cases[] = {
        {_variant_t(static_cast<LONG>(42)), VT_BSTR, S_OK, "42"},
        {_variant_t(static_cast<LONG>(-7)), VT_I2, S_OK, "-7"},
        {_variant_t(static_cast<LONG>(70000)), VT_I2, DISP_E_OVERFLOW, ""},
        {_variant_t(static_cast<LONG>(-1)), VT_UI4, DISP_E_OVERFLOW, ""},
        {Of(VT_I8, static_cast<LONGLONG>(1) << 33), VT_I4, DISP_E_OVERFLOW, ""},
        {Of(VT_UI4, 4000000000u), VT_I8, S_OK, "4000000000"},
        {Of(VT_I2, -3), VT_I4, S_OK, "-3"},
        {_variant_t(true), VT_I4, S_OK, "-1"},
        {_variant_t(static_cast<LONG>(3)), VT_BOOL, S_OK, "-1"},
        {_variant_t(static_cast<LONG>(0)), VT_BOOL, S_OK, "0"},
        {_variant_t(" 123 "), VT_I4, S_OK, "123"},
        {_variant_t("+5"), VT_I4, S_OK, "5"},
        {_variant_t("12a"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {_variant_t(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {_variant_t("99999999999"), VT_I4, DISP_E_OVERFLOW, ""},
        {_variant_t("TRUE"), VT_BOOL, S_OK, "-1"},
        {_variant_t("false"), VT_BOOL, S_OK, "0"},
        {_variant_t(), VT_I4, S_OK, "0"},
        {_variant_t(), VT_BSTR, S_OK, ""},
        {_variant_t("x"), VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
        {Missing(), VT_I4, DISP_E_TYPEMISMATCH, ""},
    };
    // Labels count the rows from 0, so "case 2" is the row with 70000.
    int index = 0;
    for (const Case& c : cases) {
        std::string label = "case " + std::to_string(index++);
        VARIANT out;
        com::VariantInit(&out);
        HRESULT hr = com::VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr) << label;
        if (hr == S_OK) {
            EXPECT_EQ(out.vt, c.to);
            // The result is converted once more, to text, so that one column of strings can check
            // results of different kinds. A boolean true therefore appears as "-1".
            VARIANT text;
            com::VariantInit(&text);
            ASSERT_EQ(com::VariantChangeType(&text, &out, 0, VT_BSTR), S_OK);
            EXPECT_EQ(com::StringFromBstr(text.bstrVal), c.shown) << label;
            com::VariantClear(&text);
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << "nothing written on failure";
        }
        com::VariantClear(&out);
    }
}

TEST_F(VariantTest, ChangeTypeInPlaceAndBetweenInterfaces) {
    _variant_t v("17");
    // Source and destination are the same variant, so the text has to be read before the number
    // replaces it.
    ASSERT_EQ(com::VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 17);

    VARIANT b;
    com::VariantInit(&b);
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    VARIANT text;
    com::VariantInit(&text);
    // The flag asks for a word; with flags of 0 the same value becomes "-1", as in the table
    // above.
    ASSERT_EQ(com::VariantChangeType(&text, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(com::StringFromBstr(text.bstrVal), "True");
    com::VariantClear(&text);

    auto square = com::MakeObject<Square>();
    VARIANT unknown;
    com::VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = square->GetUnknown(); // borrowed: never cleared
    _variant_t dispatch;
    ASSERT_EQ(com::VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), S_OK);
    ASSERT_NE(dispatch.pdispVal, nullptr);
    // A separate query supplies the pointer to compare with. Its reference is released by hand,
    // while the one inside dispatch goes with the wrapper.
    IDispatch* expected = nullptr;
    square->QueryInterface(&expected);
    EXPECT_EQ(dispatch.pdispVal, expected);
    expected->Release();
}

TEST_F(VariantTest, WrapperExtractionsThrowOnMismatch) {
    EXPECT_TRUE(static_cast<bool>(_variant_t("-12")));
    EXPECT_TRUE(static_cast<bool>(_variant_t(static_cast<LONG>(2))));
    EXPECT_FALSE(static_cast<bool>(_variant_t("false")));
    EXPECT_EQ(static_cast<com::_bstr_t>(Of(VT_I8, -5)).str(), "-5");
    try {
        (void)static_cast<bool>(_variant_t("not a truth value"));
        FAIL();
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }

    auto square = com::MakeObject<Square>();
    IDispatch* dispatch = nullptr;
    square->QueryInterface(&dispatch);
    {
        // If the wrapper added a reference of its own here, the query's would never be released
        // and the fixture would report a leak.
        _variant_t holder(dispatch, false); // takes the query's reference, released at its end
        EXPECT_EQ(holder.pdispVal, dispatch);
    }
}

TEST_F(VariantTest, WrapperCopiesDeepAndMovesAway) {
    _variant_t a("Zürich");
    _variant_t b = a;
    EXPECT_NE(a.bstrVal, b.bstrVal) << "a deep copy";
    // The move passes the text to c and leaves b empty; if both kept the same pointer, it would be
    // freed twice.
    _variant_t c = std::move(b);
    EXPECT_EQ(b.vt, VT_EMPTY);
    EXPECT_EQ(com::StringFromBstr(c.bstrVal), "Zürich");
}

TEST_F(VariantTest, DispGetParamReadsArgumentsInCallOrder) {
    // Invoke's arguments are stored last first: the call (7, "two") arrives as {"two", 7}.
    VARIANT args[2];
    com::VariantInit(&args[0]);
    com::VariantInit(&args[1]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = com::BstrFromString("two");
    args[1].vt = VT_I4;
    args[1].lVal = 7;
    DISPPARAMS params{args, nullptr, 2, 0};

    VARIANT out;
    UINT argErr = 99;
    // Position 0 of the call maps to rgvarg[2 - 1 - 0], the 7, and position 1 to rgvarg[0], the
    // text. Position 2 lies past the two arguments.
    ASSERT_EQ(com::DispGetParam(&params, 0, VT_I4, &out, &argErr), S_OK);
    EXPECT_EQ(out.lVal, 7);
    ASSERT_EQ(com::DispGetParam(&params, 1, VT_BSTR, &out, &argErr), S_OK);
    EXPECT_EQ(com::StringFromBstr(out.bstrVal), "two");
    com::VariantClear(&out);
    EXPECT_EQ(com::DispGetParam(&params, 2, VT_I4, &out, &argErr), DISP_E_PARAMNOTFOUND);
    // argErr gives the place in the reversed array, not the position in the call: argument 1 sits
    // at index 0.
    EXPECT_EQ(com::DispGetParam(&params, 1, VT_I4, &out, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u) << "the index into rgvarg of the bad argument";
    com::VariantClear(&args[0]);
}

} // namespace
