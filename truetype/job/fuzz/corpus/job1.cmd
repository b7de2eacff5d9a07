arc 9999
typ abc,k.af,out
sgr 2048
kli 1.5
tab 17,28
ch3 a,b
olp 1,2,3
run
fhl 7
run
end
