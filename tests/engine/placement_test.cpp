// World placement: kept from one read to the next yet never stale, objects
// that follow another's placement only when read, handles that remember
// their target, and pose sampling that matches glm::slerp to the bit.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/animation_internal.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "probe.h"

namespace {

using namespace vk;

bool sameBits(const Mat4& a, const Mat4& b) { return std::memcmp(&a, &b, sizeof(Mat4)) == 0; }

// The world matrix worked out afresh from the local placements, root first.
Mat4 fromScratch(const GameObject* o) {
    return o->parent() ? fromScratch(o->parent()) * o->localMatrix() : o->localMatrix();
}

struct PlacementTest : ::testing::Test {
    std::unique_ptr<Engine> e = vktest::makeEngine();
    Scene& scene = e->scene();
    GameObject* root = scene.createObject("Root");
    GameObject* mid = scene.createObject("Mid", root);
    GameObject* leaf = scene.createObject("Leaf", mid);
    PlacementTest() {
        root->localPosition = {1.f, 2.f, 3.f};
        mid->localRotation = quatFromEulerDeg({10.f, 20.f, 30.f});
        mid->localPosition = {0.f, 1.f, 0.f};
        leaf->localPosition = {0.5f, 0.f, 2.f};
    }
};

TEST_F(PlacementTest, ChangesAnywhereUpTheHierarchyReachTheWorldPlacementAtOnce) {
    struct Change {
        const char* what;
        void (*apply)(GameObject* root, GameObject* mid, GameObject* leaf);
    };
    const Change changes[] = {
        {"root moved", [](GameObject* r, GameObject*, GameObject*) { r->localPosition.x += 4.f; }},
        {"root scaled", [](GameObject* r, GameObject*, GameObject*) { r->localScale = {2.f, 2.f, 2.f}; }},
        {"middle turned", [](GameObject*, GameObject* m, GameObject*) { m->localRotation = quatFromYawDeg(90.f); }},
        {"leaf moved", [](GameObject*, GameObject*, GameObject* l) { l->localPosition.z = -1.f; }},
        {"middle reparented", [](GameObject* r, GameObject* m, GameObject*) { m->setParent(nullptr); (void)r; }},
        {"middle back under the root", [](GameObject* r, GameObject* m, GameObject*) { m->setParent(r); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)leaf->position();  // read once, so that a stale keep would show
        c.apply(root, mid, leaf);
        EXPECT_TRUE(sameBits(leaf->worldMatrix(), fromScratch(leaf)));
        EXPECT_EQ(leaf->position(), Vec3(fromScratch(mid) * Vec4(leaf->localPosition, 1.f)));
    }
    // Placing an object in the world goes through the parent's inverse, which
    // is kept too: after the parent moves it must be the new one.
    (void)leaf->position();
    leaf->setPosition({5.f, 5.f, 5.f});
    mid->localPosition.y += 3.f;
    leaf->setPosition({5.f, 5.f, 5.f});
    EXPECT_LT(glm::distance(leaf->position(), Vec3(5.f, 5.f, 5.f)), 1e-4f);
}

TEST_F(PlacementTest, AFollowerTakesItsTargetsPlacementWheneverItIsRead) {
    GameObject* look = scene.createObject("Look", root);
    look->localPosition = {-7.f, 0.f, 0.f};
    GameObject* part = scene.createObject("Part", look);
    GameObject* onPart = scene.createObject("OnPart", part);
    onPart->localPosition = {0.f, 0.f, 1.f};
    part->addComponent<FollowPlacement>()->target = leaf;

    for (float yaw : {0.f, 45.f, 120.f}) {
        SCOPED_TRACE(yaw);
        mid->localRotation = quatFromYawDeg(yaw);
        EXPECT_EQ(part->position(), leaf->position());
        EXPECT_LT(glm::distance(part->forward(), leaf->forward()), 1e-6f);
        EXPECT_TRUE(sameBits(part->worldMatrix(), leaf->worldMatrix()));
        // What sits on the follower rides with it.
        EXPECT_EQ(onPart->position(), leaf->transformPoint({0.f, 0.f, 1.f}));
    }
    // With its target gone it is placed by its own local placement again.
    scene.destroy(leaf);
    e->frame(0.f);
    EXPECT_EQ(part->position(), look->transformPoint(part->localPosition));
}

TEST_F(PlacementTest, ACopiedFollowerFollowsTheCopyOfItsTarget) {
    GameObject* tpl = scene.createTemplateObject("Doll");
    GameObject* bone = scene.createTemplateObject("Bone", tpl);
    bone->localPosition = {0.f, 3.f, 0.f};
    GameObject* part = scene.createTemplateObject("Part", tpl);
    part->addComponent<FollowPlacement>()->target = bone;
    GameObject* copy = scene.instantiate(*tpl, root);
    copy->child("Bone")->localPosition.y = 6.f;
    EXPECT_EQ(copy->child("Part")->position(), copy->child("Bone")->position());
    EXPECT_NE(copy->child("Part")->position(), bone->position());
}

TEST(RefTest, AFollowedHandleLetsGoOfItsTargetOnceTheObjectIsFreed) {
    auto e = vktest::makeEngine();
    GameObject* o = e->scene().createObject("Thing");
    GameObject* other = e->scene().createObject("Other");
    auto* p = o->addComponent<vktest::Probe>();
    ObjRef obj = o;
    Ref<vktest::Probe> probe = p;
    ObjRef keeps = other;
    ASSERT_EQ(obj.get(), o);  // followed once: each handle keeps what it found
    ASSERT_EQ(probe.get(), p);
    ASSERT_EQ(keeps.get(), other);
    e->scene().destroy(o);
    EXPECT_EQ(obj.get(), o) << "an object goes only at the end of the frame";
    EXPECT_EQ(probe.get(), p);
    e->frame(0.f);
    EXPECT_EQ(obj.get(), nullptr);
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_EQ(keeps.get(), other) << "a handle to an object that stays still finds it";
}

TEST(RefTest, HandlesFollowedBeforeCopyingStillPointInsideEachCopy) {
    auto e = vktest::makeEngine();
    Scene& s = e->scene();
    GameObject* tpl = s.createTemplateObject("Fighter");
    GameObject* hand = s.createTemplateObject("Hand", tpl);
    auto* probe = tpl->addComponent<vktest::Probe>();
    probe->target = hand;
    ASSERT_EQ(probe->target.get(), hand);  // followed once: the handle keeps it
    GameObject* a = s.instantiate(*tpl);
    GameObject* b = s.instantiate(*tpl);
    EXPECT_EQ(a->getComponent<vktest::Probe>()->target.get(), a->child("Hand"));
    EXPECT_EQ(b->getComponent<vktest::Probe>()->target.get(), b->child("Hand"));
    // And a copy of a live copy points inside the newest copy.
    GameObject* c = s.instantiate(*a);
    EXPECT_EQ(c->getComponent<vktest::Probe>()->target.get(), c->child("Hand"));
}

TEST(PoseSampling, KeySpansGiveWhatGlmSlerpGivesToTheBit) {
    CompiledTrack t;
    t.times = {0.f, 1.f, 2.f, 3.f, 4.f};
    t.rotations = {glm::normalize(quatFromEulerDeg({0.f, 0.f, 0.f})),
                   glm::normalize(quatFromEulerDeg({80.f, 10.f, 0.f})),
                   glm::normalize(quatFromEulerDeg({80.f, 10.f, 0.0001f})),  // all but the same: blends linearly
                   -glm::normalize(quatFromEulerDeg({-60.f, 170.f, 20.f})),  // the other hemisphere: taken the short way
                   glm::normalize(quatFromEulerDeg({0.f, 0.f, 90.f}))};
    t.prepareSpans();
    for (size_t i = 1; i < t.rotations.size(); ++i)
        for (float a : {0.f, 0.125f, 0.3f, 0.5f, 0.77f, 0.999f, 1.f}) {
            const Quat want = glm::slerp(t.rotations[i - 1], t.rotations[i], a);
            const Quat got = t.slerpSpan(i, a);
            EXPECT_EQ(std::memcmp(&want, &got, sizeof(Quat)), 0) << "span " << i << " at " << a;
        }
}

}  // namespace
