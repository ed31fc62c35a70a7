// The GDI owners: what they free, and the selection that puts the previous object back.
#include <gtest/gtest.h>

#include <fw/Handles.h>

TEST(GdiOwners, ASelectionPutsThePreviousObjectBackBeforeItsOwnerFreesIt) {
    const fw::CMemoryDC dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc.IsValid());
    // A new context already has a default pen selected; this is the object that has to come back.
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_PEN);
    HPEN raw = nullptr;
    {
        // The pen's scope encloses the selection's, so the pen leaves the context before it is
        // deleted. GDI does not delete a pen that is still selected.
        const fw::CPen pen(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        raw = pen.Get();
        ASSERT_NE(raw, nullptr);
        {
            const fw::CSelectedObject selected(dc.Get(), raw);
            EXPECT_TRUE(selected.Selected());
            EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), raw);
        }
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), before);
        // GetObjectType serves as a probe for life: it returns 0 for a handle that no longer names
        // an object.
        EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_PEN)) << "still owned";
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "the pen was deleted with its owner";

    // A null object is not selected, so there is nothing to put back either.
    const fw::CSelectedObject nothing(dc.Get(), nullptr);
    EXPECT_FALSE(nothing.Selected());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), before);
}

TEST(GdiOwners, ContextsAreGivenBack) {
    fw::CMemoryDC memory(CreateCompatibleDC(nullptr));
    const HDC raw = memory.Get();
    EXPECT_TRUE(memory.Close());
    EXPECT_EQ(GetObjectType(raw), 0u);

    // A null window stands for the whole screen, whose width in pixels is read below to show that
    // the context works.
    fw::CClientDC screen(nullptr);
    ASSERT_TRUE(screen.IsValid());
    EXPECT_GT(GetDeviceCaps(screen.Get(), HORZRES), 0);
    EXPECT_TRUE(screen.Release());
    EXPECT_FALSE(screen.IsValid());
    EXPECT_TRUE(screen.Release()) << "a second release has nothing to do";
}
