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

# Debug mode: the agent plays against the local simulation in this process instead of the
# league's server (environment variable KORVANTI_DEBUG_MODE=1).
setVar('Agent.DebugMode', ENV['KORVANTI_DEBUG_MODE'] == '1')

# The rest of the field and the ball (the league's values).
addSoccerVar('FieldHeight', 40.0)
addSoccerVar('BorderSize', 10.0)
addSoccerVar('BallRadius', 0.04)
addSoccerVar('BallMass', 0.026)
# The robot: about 4.6 kg; the radius places agents that ask for a start position.
addSoccerVar('AgentMass', 4.6)
addSoccerVar('AgentRadius', 0.4)
addSoccerVar('AgentMaxSpeed', 1.0)

# The referee of the local simulation, with the league's rule times: two halves of 5 minutes,
# 3 s pause after a goal, 1 s before a set piece is taken, a drop ball after 15 s without play.
addSoccerVar('RuleHalfTime', 300.0)
addSoccerVar('RuleGoalPauseTime', 3.0)
addSoccerVar('RuleKickInPauseTime', 1.0)
addSoccerVar('RuleDropBallTime', 15.0)
addSoccerVar('SingleHalfTime', false)
# Opponents keep 2 m (the centre circle's radius) from the ball at a set piece; a cleared
# robot goes back 2.5 to 5 m, so that it leaves that circle.
addSoccerVar('FreeKickDistance', 2.0)
addSoccerVar('FreeKickMoveDist', 2.5)
addSoccerVar('GoalKickDist', 1.0)
addSoccerVar('UseOffside', false)
# In debug mode the game kicks off by itself, 2 s after the robot is there.
addSoccerVar('AutomaticKickOff', getVar('Agent.DebugMode'))
addSoccerVar('WaitBeforeKickOff', 2.0)
# The collision recorders of the field scene, below the active scene.
addSoccerVar('BallRecorder', 'Ball/geometry/recorder')
addSoccerVar('LeftGoalRecorder', 'LeftGoalRecorder/box/recorder')
addSoccerVar('RightGoalRecorder', 'RightGoalRecorder/box/recorder')

# The local game: the field, the game state, ball state and referee, and the game state for
# league monitors. Only in debug mode: in a network game the league's server is the referee,
# and the local referee's quit request at the end of its game must never end a network game.
if getVar('Agent.DebugMode')
  get('/usr/scene').importScene('rsg/agent/soccer.rsg')
  gameControl = get('/sys/server/gamecontrol')
  gameControl.initControlAspect('GameStateAspect')
  gameControl.initControlAspect('BallStateAspect')
  gameControl.initControlAspect('SoccerRuleAspect')
  sparkStartMonitor()
  sparkAddMonitorItem('GameStateItem')
end
