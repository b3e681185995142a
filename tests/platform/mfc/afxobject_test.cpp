// Run-time class information: kinds along the base chain, dynamic creation, downcasts.
#include "platform/mfc/afxobject.h"

#include <gtest/gtest.h>

#include <memory>

namespace afxobject_test {

// The classes form a small tree: CCircle and CSquare are siblings under CShape, and only CCircle
// is declared with dynamic creation.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    // A value other than zero shows that CreateObject really ran the constructor.
    int radius = 7;
};
class CSquare : public CShape {
    DECLARE_DYNAMIC(CSquare)
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_DYNAMIC(CSquare, CShape)

TEST(CObject, KindFollowsTheBaseChain) {
    CCircle circle;
    // The queries go through a base reference, so the answers must come from the object and not
    // from the static type.
    const CObject& object = circle;
    EXPECT_STREQ(object.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CSquare)));
    // Derivation is followed from derived to base only, so the same pair of classes fails the
    // other way round.
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CCircle)));
    CSquare square;
    EXPECT_STREQ(square.GetRuntimeClass()->m_pBaseClass->m_lpszClassName, "CShape");
}

TEST(CObject, OnlyDynamicallyCreatableClassesMakeObjects) {
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_TRUE(made);
    CCircle* circle = DYNAMIC_DOWNCAST(CCircle, made.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 7);
    // A downcast to a sibling class gives null, although both share the base CShape.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, made.get()), nullptr);
    // DECLARE_DYNAMIC gives a class its information but no way to create objects, so the result is
    // null.
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->CreateObject(), nullptr);
}

// GetThisClass is the class's own information, reached without an object; GetRuntimeClass asks
// the object.
TEST(CObject, EachClassKnowsItsOwnInformationWithoutAnObject) {
    EXPECT_EQ(CCircle::GetThisClass(), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(CObject::GetThisClass(), RUNTIME_CLASS(CObject));
    CCircle circle;
    CShape& shape = circle;
    EXPECT_EQ(shape.GetRuntimeClass(), CCircle::GetThisClass());
    // GetThisClass is bound to the static type of the expression, so a CCircle seen as CShape
    // answers CShape.
    EXPECT_EQ(shape.GetThisClass(), RUNTIME_CLASS(CShape));
}

}  // namespace afxobject_test
