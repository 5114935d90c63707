# Start-up script of korvanti, run once after the framework's scripts and before the agent's
# nodes are created.

# The simulation server's TCP port.
setVar('Agent.Port', 3100)
# Least process time between two commands, in milliseconds (0: answer at once).
setVar('Agent.ThinkingTime', 0)
# Decision mode: 0 centre-forward only, 1 normal game, 2 fixed walk, 3 fixed kick.
setVar('Agent.Challenge', 1)

# The current field, in metres.
addSoccerVar('FieldLength', 30.0)
addSoccerVar('FieldWidth', 20.0)
addSoccerVar('GoalWidth', 2.1)
addSoccerVar('GoalDepth', 0.6)
addSoccerVar('GoalHeight', 0.8)
addSoccerVar('PenaltyLength', 1.8)
addSoccerVar('PenaltyWidth', 3.9)
