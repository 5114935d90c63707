#ifndef KORVANTI_PLUGIN_COLLISIONPERCEPTOR_H
#define KORVANTI_PLUGIN_COLLISIONPERCEPTOR_H

#include <vector>

#include "oxygen/perceptor.h"
#include "zeitgeist/class.h"

/**
 * The partners a body part collided with in the last physics step, as "collision". The
 * PerceptorHandler below the part's collider fills the list during collision detection.
 */
class CollisionPerceptor : public oxygen::Perceptor {
public:
    typedef std::vector<boost::shared_ptr<zeitgeist::Leaf> > TLeafList;

    /** Empties the list before the step's collision pass. */
    void PrePhysicsUpdateInternal(float deltaTime) override;
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;

    /** Records one contact with the partner's body part (duplicates are kept). */
    void AddTouchedNode(const boost::shared_ptr<zeitgeist::Leaf>& node) {
        mTouchedNodes.push_back(node);
    }
    const TLeafList& GetTouchedNodes() const { return mTouchedNodes; }

protected:
    /** Partner body parts of this step in contact order; written by PerceptorHandler. */
    TLeafList mTouchedNodes;
};

DECLARE_CLASS(CollisionPerceptor)

/** Whether anything touched the body part in the last step, as "TCH" (reported every time). */
class TouchPerceptor : public CollisionPerceptor {
public:
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;
};

DECLARE_CLASS(TouchPerceptor)

#endif
